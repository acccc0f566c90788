// The process-wide table of every URL the views have shown or fetched, and
// the process-wide image cache. Needs no window, so it is tested headless.
#pragma once
#include "base/PointerList.h"
#include "base/RefString.h"
#include "base/StringHashTable.h"

class Image;

class CacheEntry {
public:
    RefString url;           // the key
    RefString localFile;     // "" for a local file only recorded as visited
    RefString contentType;   // media type without parameters
    RefString lastModified;
    RefString expires;
    int errorFlag;           // a stored error response
    int head;                // came from a HEAD request
};

class DocumentCache {
public:
    explicit DocumentCache(unsigned bucketCount = 97);
    // Frees the records but leaves every file alone: the last view has
    // already decided whether the files stay (persistent caching) or go.
    ~DocumentCache();
    DocumentCache(const DocumentCache&) = delete;
    DocumentCache& operator=(const DocumentCache&) = delete;

    // Replaces an entry already stored under url; the replaced entry's file
    // is deleted when it differs from the new one.
    void Add(const RefString& url, const RefString& localFile, const RefString& lastModified,
             const RefString& expires, int errorFlag, const RefString& contentType, int head);
    // head is not compared. Any out pointer may be null.
    int Lookup(const RefString& url, RefString* localFile, RefString* lastModified,
               RefString* expires, int* errorFlag, RefString* contentType, int head) const;
    // Removes the entry and deletes its file.
    int Remove(const RefString& url);
    // Appends every CacheEntry (still owned by the cache).
    void List(PointerList& list) const;
    // Empties the table, deleting every entry's file.
    void Clear();
    // Empties the table and leaves every file alone (a persistent cache at
    // the end of a run).
    void FreeEntries();
    int Count() const { return table.entryCount; }

    // Files are deleted only when they lie inside this directory: an entry
    // may name a file the user saved elsewhere, or come from a planted index
    // line. Until a directory is set no file is ever deleted.
    void SetDirectory(const RefString& directory);
    const RefString& Directory() const { return cacheDirectory; }
    int IsInsideDirectory(const RefString& file) const;
    // Deletes file when it lies inside the directory; 1 when it was deleted.
    int DeleteFile(const RefString& file) const;

    StringHashTable table;

private:
    void EmptyTable(bool deleteFiles);
    RefString cacheDirectory;
};

// The one table all views share.
DocumentCache& SharedDocumentCache();

// Least recently drawn at the front; filled and evicted by the image loader.
struct ImageCacheEntry {
    RefString url;  // the local file the image came from
    Image* image;   // owned
    int width, height;  // the picture's own size, whatever is kept
    // Non-zero: image is a reduced copy holding only what is drawn at this
    // device size; a draw at another size reads the file again.
    int drawnWidth = 0, drawnHeight = 0;
};
extern PointerList ImageCache;

// Deletes every ImageCacheEntry with its image, front to back.
void ClearImageCache();

// Where the caches send "close Animation" when they are cleared; the media
// layer installs its sender. While null nothing is sent.
extern int (*CacheMediaCommand)(const char* command);

// Empties the image cache, closes the video device and empties the
// document cache, deleting its files.
void ClearAllCaches();
