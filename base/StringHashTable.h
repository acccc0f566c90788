// Maps RefString keys to untyped pointers in a fixed array of buckets. The
// table owns its entries and their keys, never the values.
#pragma once
#include "base/PointerList.h"
#include "base/RefString.h"

// The ELF string hash over unsigned bytes; below 2^28.
unsigned HashString(const char* text);

struct StringHashEntry {
    RefString key;
    void* value;
};

class StringHashTable {
public:
    // A count of 0 still gets one bucket, so a key always has a bucket.
    explicit StringHashTable(unsigned bucketCount);
    ~StringHashTable();
    StringHashTable(const StringHashTable&) = delete;
    StringHashTable& operator=(const StringHashTable&) = delete;

    // 1 for a new entry; 0 when an equal key's value was replaced (the old
    // value is the caller's to dispose of).
    int Insert(const RefString& key, void* value);
    int Find(const RefString& key, void*& value) const;
    int Contains(const RefString& key) const;
    int Remove(const RefString& key, void*& value);
    int Remove(const RefString& key);
    void Clear();
    // Buckets in index order, each front to back.
    void CollectValues(PointerList& list) const;

    int Count() const { return entryCount; }

    PointerList* buckets;
    int bucketCount;
    int entryCount;

private:
    StringHashEntry* Lookup(const RefString& key, PointerListIterator* where) const;
};
