// A doubly linked list of untyped pointers, and a cursor that moves both ways
// over it. A list never owns what it points to: clearing or destroying it
// frees its nodes only; owners pop and delete their objects.
#pragma once

#include <cstddef>

struct PointerListNode {
    PointerListNode* next;
    PointerListNode* previous;
    void* data;

    // A page holds a node per line and per element: they come from slabs.
    static void* operator new(std::size_t size);
    static void operator delete(void* node, std::size_t size);
};

struct PointerListIterator;

// Decides where InsertBeforeFirst puts new data: nonzero accepts the element.
using PointerListPredicate = int (*)(void* element, void* newData);

class PointerList {
public:
    PointerList() : head(nullptr), tail(nullptr), count(0) {}
    PointerList(const PointerList& other);
    virtual ~PointerList();
    PointerList& operator=(const PointerList& other);

    void AppendAll(const PointerList& other);
    // Clear, then what successive Next calls of the iterator would deliver.
    void Assign(PointerListIterator it);
    void AppendRest(PointerListIterator it);
    void Clear();

    PointerListNode* Prepend(void* const& data);
    PointerListNode* Append(void* const& data);
    int PopFront(void*& data);
    int DropFront();
    int PopBack(void*& data);
    int Last(void*& data) const;
    // Before the first element the predicate accepts (the first element
    // without a predicate); at the end when none is accepted.
    PointerListNode* InsertBeforeFirst(void* const& data, PointerListPredicate accept = nullptr);

    int Count() const { return count; }
    bool IsEmpty() const { return count == 0; }

    PointerListNode* head;
    PointerListNode* tail;
    int count;

private:
    friend struct PointerListIterator;
    PointerListNode* LinkBefore(PointerListNode* at, void* data);  // at null: append
    PointerListNode* LinkAfter(PointerListNode* at, void* data);   // at null: prepend
    void Unlink(PointerListNode* node);
};

// A null current is the position before the first element. Set it up with
// the list and a null position; it owns nothing.
struct PointerListIterator {
    PointerListIterator() : list(nullptr), current(nullptr) {}
    explicit PointerListIterator(PointerList& l) : list(&l), current(nullptr) {}
    PointerListIterator(PointerList* l, PointerListNode* position) : list(l), current(position) {}

    int First(void*& data);
    int First();
    int Last(void*& data);
    int Last();
    int Next(void*& data);
    int Next();
    int Previous(void*& data);
    int Previous();
    int PeekNext(void*& data) const;
    int PeekPrevious(void*& data) const;
    int HasNext() const;
    int HasPrevious() const;
    int Current(void*& data) const;
    void SetCurrent(void* const& data);
    // The position falls back to the previous node, so Next continues with
    // the element that followed the removed one.
    void RemoveCurrent();
    PointerListNode* InsertAfter(void* const& data);
    PointerListNode* InsertBefore(void* const& data);

    PointerList* list;
    PointerListNode* current;
};
