/*
 * Keeps heap-allocated CacheEntry records in a hash table by URL, and deletes the files they name
 * when entries are replaced, removed or cleared. The table holds bare pointers, so the code here
 * frees a record once it has been taken out or replaced. File deletion goes through DeleteFile,
 * which refuses paths that IsInsideDirectory does not place under the cache directory.
 */
#include "engine/cache/DocumentCache.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/image/Image.h"

namespace fs = std::filesystem;

namespace {

void FreeEntry(void* data) { delete static_cast<CacheEntry*>(data); }

// Recognises one file under two spellings. An error, such as a missing file, counts as different.
bool SameFile(const RefString& a, const RefString& b) {
    if (a == b) return true;
    std::error_code ec;
    return fs::equivalent(fs::path(a.Text()), fs::path(b.Text()), ec) && !ec;
}

}  // namespace

PointerList ImageCache;
int (*CacheMediaCommand)(const char* command) = nullptr;

DocumentCache::DocumentCache(unsigned bucketCount) : table(bucketCount) {}

DocumentCache::~DocumentCache() { FreeEntries(); }

void DocumentCache::FreeEntries() { EmptyTable(false); }

void DocumentCache::EmptyTable(bool deleteFiles) {
    PointerList entries;
    table.CollectValues(entries);
    // The pointers are gathered before the table is cleared, since clearing drops the table's own
    // entries but not the records. The table is then already empty while records and files are
    // being deleted.
    table.Clear();
    void* data;
    while (entries.PopFront(data)) {
        CacheEntry* e = static_cast<CacheEntry*>(data);
        if (deleteFiles && !e->localFile.IsEmpty()) DeleteFile(e->localFile);
        FreeEntry(e);
    }
}

void DocumentCache::SetDirectory(const RefString& directory) { cacheDirectory = directory; }

int DocumentCache::IsInsideDirectory(const RefString& file) const {
    if (cacheDirectory.IsEmpty() || file.IsEmpty()) return 0;
    fs::path f(file.Text());
    fs::path name = f.filename();
    if (name.empty() || name == "." || name == "..") return 0;
    fs::path parent = f.parent_path();
    if (parent.empty()) parent = ".";
    // Both sides resolved, so "..", symbolic links to directories and
    // relative names cannot lead out of the directory.
    std::error_code ec;
    fs::path realParent = fs::canonical(parent, ec);
    if (ec) return 0;
    fs::path realDir = fs::canonical(fs::path(cacheDirectory.Text()), ec);
    if (ec) return 0;
    // Inside means that all components of the directory begin the parent path. Comparing
    // components and not characters keeps "/c/cache2" out of "/c/cache", while "/c/cache/img" is
    // accepted.
    auto mismatch = std::mismatch(realDir.begin(), realDir.end(), realParent.begin(), realParent.end());
    return mismatch.first == realDir.end();
}

int DocumentCache::DeleteFile(const RefString& file) const {
    if (!IsInsideDirectory(file)) return 0;
    fs::path f(file.Text());
    std::error_code ec;
    // The status is read without following a link, so a link to a directory is not taken for one,
    // and remove deletes the link and not its target. Directories are refused because remove would
    // delete an empty one.
    fs::file_status st = fs::symlink_status(f, ec);
    if (ec || fs::is_directory(st)) return 0;
    return fs::remove(f, ec) && !ec;
}

void DocumentCache::Add(const RefString& url, const RefString& localFile, const RefString& lastModified,
                        const RefString& expires, int errorFlag, const RefString& contentType, int head) {
    CacheEntry* entry = new CacheEntry{url, localFile, contentType, lastModified, expires, errorFlag, head};
    void* old = nullptr;
    // The old record has to be fetched first: Insert overwrites the pointer and does not return
    // it, which would leak the record.
    int hadOld = table.Find(url, old);
    table.Insert(url, entry);
    if (hadOld) {
        CacheEntry* previous = static_cast<CacheEntry*>(old);
        // A reloaded page may be stored in the same file again, and deleting that would destroy
        // the new entry's content.
        if (!previous->localFile.IsEmpty() && !SameFile(previous->localFile, localFile))
            DeleteFile(previous->localFile);
        FreeEntry(previous);
    }
}

int DocumentCache::Lookup(const RefString& url, RefString* localFile, RefString* lastModified,
                          RefString* expires, int* errorFlag, RefString* contentType, int) const {
    void* data;
    // On a miss the out parameters keep their previous values.
    if (!table.Find(url, data)) return 0;
    const CacheEntry* e = static_cast<const CacheEntry*>(data);
    if (localFile) *localFile = e->localFile;
    if (lastModified) *lastModified = e->lastModified;
    if (expires) *expires = e->expires;
    if (errorFlag) *errorFlag = e->errorFlag;
    if (contentType) *contentType = e->contentType;
    return 1;
}

int DocumentCache::Remove(const RefString& url) {
    void* data;
    if (!table.Remove(url, data)) return 0;
    CacheEntry* e = static_cast<CacheEntry*>(data);
    if (!e->localFile.IsEmpty()) DeleteFile(e->localFile);
    FreeEntry(e);
    return 1;
}

void DocumentCache::List(PointerList& list) const { table.CollectValues(list); }

void DocumentCache::Clear() { EmptyTable(true); }

DocumentCache& SharedDocumentCache() {
    static DocumentCache cache(97);
    return cache;
}

void ClearImageCache() {
    void* data;
    while (ImageCache.PopFront(data)) {
        ImageCacheEntry* e = static_cast<ImageCacheEntry*>(data);
        delete e->image;
        delete e;
    }
}

void ClearAllCaches() {
    ClearImageCache();
    // The close command goes out before the files are deleted, so the device is told to let go of
    // a video before its file is removed.
    if (CacheMediaCommand) CacheMediaCommand("close Animation");
    SharedDocumentCache().Clear();
}
