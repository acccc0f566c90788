/*
 * Exercises a doubly linked list of untyped pointers and the iterator that walks and edits it.
 * Elements are addresses of the fixture's ints, so a test can compare both the order of the values
 * and the identity of the pointers. After an edit, a forward walk rebuilds the contents as a
 * vector, and a second helper checks the backward links, the ends and the counter. Calls report
 * success as 1 and failure as 0, with the data handed back through a reference argument.
 */
#include "base/PointerList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Values(PointerList& l) {
    std::vector<int> out;
    // A new iterator stands on a null position, so the first Next lands on the head. Every stored
    // pointer is read as an int here, so a list holding a null element must not be passed in.
    PointerListIterator it(l);
    void* d;
    while (it.Next(d)) out.push_back(*static_cast<int*>(d));
    return out;
}

// Compares the stored state with what a forward walk finds: each node's previous must be the node
// just visited, and the last one visited must be the tail. For an empty list prev stays null, so
// tail must be null and the count 0.
void CheckLinks(const PointerList& l) {
    int n = 0;
    const PointerListNode* prev = nullptr;
    for (const PointerListNode* p = l.head; p; p = p->next) {
        EXPECT_EQ(prev, p->previous);
        prev = p;
        ++n;
    }
    EXPECT_EQ(prev, l.tail);
    EXPECT_EQ(n, l.Count());
    EXPECT_EQ(l.count, l.Count());
    EXPECT_EQ(l.head == nullptr, l.tail == nullptr);
}

struct Fixture : ::testing::Test {
    // Each value equals its own index, so the vectors expected in the tests read as indices into
    // v. Fill can append at most these six.
    int v[6] = {0, 1, 2, 3, 4, 5};
    PointerList list;
    void Fill(int n) {
        for (int i = 0; i < n; ++i) list.Append(&v[i]);
    }
};

using PointerListTest = Fixture;

TEST_F(PointerListTest, AppendPrependPop) {
    list.Append(&v[1]);
    list.Prepend(&v[0]);
    list.Append(&v[2]);
    CheckLinks(list);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Values(list));
    void* d = nullptr;
    EXPECT_EQ(1, list.Last(d));
    EXPECT_EQ(&v[2], d);
    EXPECT_EQ(3, list.Count());
    EXPECT_EQ(1, list.PopBack(d));
    EXPECT_EQ(&v[2], d);
    EXPECT_EQ(1, list.PopFront(d));
    EXPECT_EQ(&v[0], d);
    EXPECT_EQ(1, list.DropFront());
    CheckLinks(list);
    EXPECT_EQ(0, list.PopFront(d));
    EXPECT_EQ(0, list.PopBack(d));
    EXPECT_EQ(0, list.DropFront());
    EXPECT_EQ(0, list.Last(d));
}

TEST_F(PointerListTest, StoresNullPointers) {
    list.Append(nullptr);
    // Starts out non-null so that the check below proves PopFront wrote the null. The return
    // value, not the data, tells a stored null from an empty list.
    void* d = &v[0];
    EXPECT_EQ(1, list.PopFront(d));
    EXPECT_EQ(nullptr, d);
}

TEST_F(PointerListTest, CopyAssignAndSelfAssignKeepData) {
    Fill(3);
    PointerList copy(list);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Values(copy));
    PointerList other;
    other.Append(&v[5]);
    other = list;
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Values(other));
    PointerList& same = list;
    list = same;
    CheckLinks(list);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Values(list));
    // Source and target are the same list, so the append has to stop at the three elements present
    // at the start; a walk to the moving tail would not end.
    list.AppendAll(list);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 0, 1, 2}), Values(list));
}

TEST_F(PointerListTest, AssignAndAppendRestFromIterator) {
    Fill(4);
    PointerList target;
    target.Append(&v[5]);
    PointerListIterator all(list);
    target.Assign(all);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), Values(target));
    PointerListIterator it(list);
    it.Next();
    it.Next();  // at element 1
    target.Assign(it);
    EXPECT_EQ((std::vector<int>{2, 3}), Values(target));
    // Assign left the iterator where it was, at element 1, so the same rest, 2 and 3, is added a
    // second time. The current element itself is not part of the rest.
    target.AppendRest(it);
    EXPECT_EQ((std::vector<int>{2, 3, 2, 3}), Values(target));
}

TEST_F(PointerListTest, AssignFromIteratorOverTheSameList) {
    Fill(4);
    PointerListIterator it(list);
    it.Next();  // at element 0
    // The source nodes belong to the list being replaced, so the rest has to be secured before the
    // old contents go.
    list.Assign(it);
    CheckLinks(list);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Values(list));
    PointerListIterator whole(list);
    list.Assign(whole);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Values(list));
    PointerListIterator rest(list);
    rest.Next();
    list.AppendRest(rest);
    CheckLinks(list);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 2, 3}), Values(list));
}

TEST_F(PointerListTest, ClearLeavesObjectsAlive) {
    int* owned = new int(42);
    list.Append(owned);
    list.Clear();
    CheckLinks(list);
    EXPECT_EQ(0, list.Count());
    // Reading the int after Clear shows that the list frees its nodes but not what they point to;
    // the caller still has to delete it.
    EXPECT_EQ(42, *owned);
    delete owned;
}

// The list element comes first and the new data second. Insertion goes before the first element
// for which this returns nonzero.
int AcceptGreater(void* element, void* newData) {
    return *static_cast<int*>(element) > *static_cast<int*>(newData);
}

TEST_F(PointerListTest, InsertBeforeFirst) {
    list.InsertBeforeFirst(&v[2]);  // empty: appends
    list.InsertBeforeFirst(&v[1]);  // no predicate: front
    EXPECT_EQ((std::vector<int>{1, 2}), Values(list));
    list.Clear();
    // The list grows as 3; 1 3; 1 3 4; 0 1 3 4; then 5 is accepted by no element and goes to the
    // end, and 2 goes before 3.
    for (int i : {3, 1, 4, 0, 5, 2}) list.InsertBeforeFirst(&v[i], AcceptGreater);
    CheckLinks(list);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), Values(list));
}

TEST_F(PointerListTest, NextWrapsThroughNullPosition) {
    PointerListIterator it(list);
    void* d;
    EXPECT_EQ(0, it.Next(d));
    EXPECT_EQ(nullptr, it.current);
    Fill(2);
    EXPECT_EQ(1, it.Next(d));
    EXPECT_EQ(1, it.Next(d));
    EXPECT_EQ(&v[1], d);
    EXPECT_EQ(0, it.Next(d));
    EXPECT_EQ(nullptr, it.current);
    // The failed Next left the position null, which is also the starting position, so this call
    // begins again at the head.
    EXPECT_EQ(1, it.Next(d));
    EXPECT_EQ(&v[0], d);
}

TEST_F(PointerListTest, PreviousStopsAtFirst) {
    Fill(3);
    PointerListIterator it(list);
    void* d;
    EXPECT_EQ(0, it.Previous(d));
    EXPECT_EQ(nullptr, it.current);
    EXPECT_EQ(1, it.Last(d));
    EXPECT_EQ(&v[2], d);
    EXPECT_EQ(1, it.Previous(d));
    EXPECT_EQ(1, it.Previous(d));
    EXPECT_EQ(&v[0], d);
    // Unlike Next at the tail, Previous at the head fails without moving, so the position does not
    // become null.
    EXPECT_EQ(0, it.Previous(d));
    EXPECT_EQ(list.head, it.current);
    EXPECT_EQ(0, it.HasPrevious());
}

TEST_F(PointerListTest, PeekHasCurrentSetCurrent) {
    PointerListIterator it(list);
    void* d = nullptr;
    EXPECT_EQ(0, it.HasNext());
    EXPECT_EQ(0, it.PeekNext(d));
    EXPECT_EQ(0, it.Current(d));
    EXPECT_EQ(0, it.First());
    EXPECT_EQ(0, it.Last());
    it.SetCurrent(&v[5]);  // null position: nothing
    EXPECT_EQ(0, list.Count());
    Fill(3);
    EXPECT_EQ(1, it.HasNext());
    EXPECT_EQ(1, it.PeekNext(d));
    EXPECT_EQ(&v[0], d);
    EXPECT_EQ(nullptr, it.current);
    EXPECT_EQ(0, it.PeekPrevious(d));
    it.Next();
    it.Next();
    EXPECT_EQ(1, it.PeekPrevious(d));
    EXPECT_EQ(&v[0], d);
    EXPECT_EQ(1, it.PeekNext(d));
    EXPECT_EQ(&v[2], d);
    EXPECT_EQ(1, it.HasPrevious());
    EXPECT_EQ(1, it.Current(d));
    EXPECT_EQ(&v[1], d);
    it.SetCurrent(&v[5]);
    EXPECT_EQ((std::vector<int>{0, 5, 2}), Values(list));
    it.Last();
    EXPECT_EQ(0, it.HasNext());
}

TEST_F(PointerListTest, DeleteWhileVisiting) {
    for (int i = 0; i < 5; ++i) list.Append(new int(i));
    PointerListIterator it(list);
    void* d;
    int seen = 0;
    while (it.Next(d)) {
        EXPECT_EQ(seen++, *static_cast<int*>(d));
        delete static_cast<int*>(d);
        // Removal steps back to the previous node, or to null at the head, so the next call to
        // Next reaches the element that followed. The int is already deleted here, which works
        // because removal needs the node and not the object.
        it.RemoveCurrent();
    }
    EXPECT_EQ(5, seen);
    EXPECT_EQ(0, list.Count());
    EXPECT_EQ(nullptr, list.head);
    EXPECT_EQ(nullptr, list.tail);
}

TEST_F(PointerListTest, RemoveCurrentInTheMiddleAndAtNull) {
    Fill(4);
    PointerListIterator it(list);
    it.RemoveCurrent();  // null position: nothing
    EXPECT_EQ(4, list.Count());
    it.Next();
    it.Next();
    it.Next();  // at element 2
    it.RemoveCurrent();
    void* d;
    // An assertion rather than an expectation, since d has no value yet if Current fails.
    ASSERT_EQ(1, it.Current(d));
    EXPECT_EQ(&v[1], d);
    EXPECT_EQ(1, it.Next(d));
    EXPECT_EQ(&v[3], d);
    it.RemoveCurrent();  // the tail
    CheckLinks(list);
    EXPECT_EQ((std::vector<int>{0, 1}), Values(list));
}

TEST_F(PointerListTest, InsertOnEmptyListWithNullPosition) {
    for (bool after : {true, false}) {
        PointerList l;
        PointerListIterator it(l);
        PointerListNode* n = after ? it.InsertAfter(&v[0]) : it.InsertBefore(&v[0]);
        EXPECT_EQ(l.head, n);
        EXPECT_EQ(l.tail, n);
        EXPECT_EQ(n, it.current);
        // A further append shows that the tail set by the insertion is usable and links on to the
        // next node.
        l.Append(&v[1]);
        CheckLinks(l);
        EXPECT_EQ((std::vector<int>{0, 1}), Values(l));
    }
}

TEST_F(PointerListTest, InsertAfterAndBeforeAPosition) {
    Fill(2);
    PointerListIterator it(list);
    it.Last();  // element 1, the tail
    it.InsertAfter(&v[3]);
    EXPECT_EQ(list.tail, it.current);
    // InsertAfter moved the position to the new node 3, so 2 goes between 1 and 3.
    it.InsertBefore(&v[2]);
    EXPECT_EQ(list.tail, it.current);  // position stays
    it.First();
    it.InsertBefore(&v[5]);
    CheckLinks(list);
    EXPECT_EQ((std::vector<int>{5, 0, 1, 2, 3}), Values(list));
    PointerListIterator front(list);
    front.InsertAfter(&v[4]);  // null position: at the front
    EXPECT_EQ(list.head, front.current);
    EXPECT_EQ((std::vector<int>{4, 5, 0, 1, 2, 3}), Values(list));
}

TEST_F(PointerListTest, BraceInitialisedIterator) {
    Fill(2);
    // The pair is the list's address and the starting node; null gives the same start as the
    // constructor that takes a list.
    PointerListIterator it = {&list, nullptr};
    void* d;
    EXPECT_EQ(1, it.Next(d));
    EXPECT_EQ(&v[0], d);
}

}  // namespace
