/*
 * Maps strings to untyped pointers through a fixed array of buckets, each a PointerList of
 * heap-allocated entries. Lookup does the searching for the other methods and can return a cursor,
 * which Insert uses to reach the bucket and Remove to unlink the entry. The table owns its entries
 * but not the values.
 */
#include "base/StringHashTable.h"

unsigned HashString(const char* text) {
    unsigned h = 0;
    if (!text) return 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        h = (h << 4) + *p;
        // The top four bits are folded into bits 4 to 7 and cleared, so h stays below 2^28 and the
        // next shift loses nothing. "ab" gives 97 * 16 + 98 = 1650.
        unsigned g = h & 0xF0000000u;
        if (g) h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

// A count of 0 becomes 1, since Lookup divides by it.
StringHashTable::StringHashTable(unsigned count)
    : buckets(nullptr), bucketCount(count ? static_cast<int>(count) : 1), entryCount(0) {
    buckets = new PointerList[bucketCount];
}

StringHashTable::~StringHashTable() {
    Clear();
    delete[] buckets;
}

// A null key and "" share a bucket but compare unequal, so they are separate keys.
StringHashEntry* StringHashTable::Lookup(const RefString& key, PointerListIterator* where) const {
    PointerList& bucket = buckets[HashString(key.Text()) % static_cast<unsigned>(bucketCount)];
    PointerListIterator it(bucket);
    void* data;
    while (it.Next(data)) {
        StringHashEntry* e = static_cast<StringHashEntry*>(data);
        if (e->key == key) {
            if (where) *where = it;
            return e;
        }
    }
    if (where) *where = PointerListIterator(bucket);
    return nullptr;
}

int StringHashTable::Insert(const RefString& key, void* value) {
    PointerListIterator where;
    if (StringHashEntry* e = Lookup(key, &where)) {
        // The stored key stays, and the old value is overwritten without being freed.
        e->value = value;
        return 0;
    }
    where.list->Prepend(new StringHashEntry{key, value});
    ++entryCount;
    return 1;
}

int StringHashTable::Find(const RefString& key, void*& value) const {
    if (entryCount == 0) return 0;
    StringHashEntry* e = Lookup(key, nullptr);
    if (!e) return 0;
    value = e->value;
    return 1;
}

int StringHashTable::Contains(const RefString& key) const {
    void* v;
    return Find(key, v);
}

int StringHashTable::Remove(const RefString& key, void*& value) {
    if (entryCount == 0) return 0;
    PointerListIterator where;
    StringHashEntry* e = Lookup(key, &where);
    if (!e) return 0;
    value = e->value;
    where.RemoveCurrent();
    delete e;
    --entryCount;
    return 1;
}

int StringHashTable::Remove(const RefString& key) {
    void* v;
    return Remove(key, v);
}

void StringHashTable::Clear() {
    for (int i = 0; i < bucketCount; ++i) {
        void* data;
        while (buckets[i].PopFront(data)) delete static_cast<StringHashEntry*>(data);
    }
    entryCount = 0;
}

// Adds to what the list already holds, in bucket order, not insertion order.
void StringHashTable::CollectValues(PointerList& list) const {
    for (int i = 0; i < bucketCount; ++i) {
        PointerListIterator it(buckets[i]);
        void* data;
        while (it.Next(data)) list.Append(static_cast<StringHashEntry*>(data)->value);
    }
}
