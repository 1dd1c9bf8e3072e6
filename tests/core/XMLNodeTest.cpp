// Tree links, attributes, path look-up and release of XML nodes.
#include <gtest/gtest.h>

#include <string>

#include "XMLTestUtil.h"

namespace {

// The caller owns the one reference a new node starts with and must release it or hand the node to
// a parent.
ZQXXMLNode* Element(const char* name) {
    ZQXXMLNode* n = ZQXXMLNode::Create();
    n->sName = name;
    return n;
}

// Appends a new element and drops the creator's reference, as the parser does.
ZQXXMLNode* Add(ZQXXMLNode* parent, const char* name) {
    // The count goes from 1 to 2 on appending and back to 1 on release, so the parent alone keeps
    // the node. The returned pointer is borrowed: it is good only until the node is removed or its
    // parent is released, unless a reference is added.
    ZQXXMLNode* n = Element(name);
    parent->AppendChild(n);
    n->Release();
    return n;
}

// Checks the sibling links both ways and the parent links.
std::string Children(ZQXXMLNode* parent) {
    std::string out;
    ZQXXMLNode* prev = nullptr;
    for (ZQXXMLNode* c = parent->GetChild(); c; c = c->GetNextNode()) {
        EXPECT_EQ(c->lpPrev, prev);
        EXPECT_EQ(c->lpParent, parent);
        out += U8(c->sName);
        prev = c;
    }
    return out;
}

TEST(XmlNode, NewDocumentHasAnEmptyRoot) {
    Doc d;
    EXPECT_EQ(d.Root()->sName, Z("ROOT"));
    EXPECT_EQ(d.Root()->iType, ZQXXML_ELEMENT);
    EXPECT_EQ(d.Root()->GetChild(), nullptr);
    for (const char* path : {"", "/", "a", "/a", "a/b"})
        EXPECT_EQ(d.Root()->FindNode(Z(path)), nullptr) << path;
    EXPECT_EQ(d->sDeclaration.Len(), 0);
    EXPECT_EQ(d->sDocType.Len(), 0);
}

TEST(XmlNode, AppendAndRemoveKeepLinksConsistent) {
    ZQXXMLNode* p = Element("p");
    ZQXXMLNode* a = Add(p, "a");
    ZQXXMLNode* b = Add(p, "b");
    ZQXXMLNode* c = Add(p, "c");
    EXPECT_EQ(Children(p), "abc");

    // The parent held the only reference, so b must not be used after this call; the same goes for
    // a and c below.
    EXPECT_EQ(p->RemoveChild(b), 0); // middle: neighbours joined
    EXPECT_EQ(Children(p), "ac");
    EXPECT_EQ(p->RemoveChild(a), 0); // first: lpChild moves on
    EXPECT_EQ(p->GetChild(), c);
    EXPECT_EQ(Children(p), "c");
    EXPECT_EQ(p->RemoveChild(c), 0); // last and only
    EXPECT_EQ(p->GetChild(), nullptr);
    Add(p, "d");
    Add(p, "e");
    EXPECT_EQ(Children(p), "de");
    EXPECT_EQ(p->RemoveChild(p->GetChild()->GetNextNode()), 0); // the last of two
    // The new node must be linked behind d, not behind the e just removed.
    Add(p, "f");
    EXPECT_EQ(Children(p), "df");
    p->Release();
}

TEST(XmlNode, AppendAndRemoveRefuseWithoutChange) {
    ZQXXMLNode* p = Element("p");
    ZQXXMLNode* q = Element("q");
    ZQXXMLNode* a = Add(p, "a");
    ZQXXMLNode* stranger = Element("s");
    EXPECT_EQ(p->AppendChild(nullptr), -1);
    EXPECT_EQ(q->AppendChild(a), -1); // already has a parent
    // A refused append takes no reference; one taken here would never be given back.
    EXPECT_EQ(a->iRefCount, 1);
    EXPECT_EQ(q->RemoveChild(a), -1);
    EXPECT_EQ(p->RemoveChild(stranger), -1);
    EXPECT_EQ(p->RemoveChild(nullptr), -1);
    EXPECT_EQ(Children(p), "a");
    EXPECT_EQ(q->GetChild(), nullptr);
    stranger->Release();
    q->Release();
    p->Release();
}

TEST(XmlNode, HeldChildOutlivesItsParentDetached) {
    Doc d("<a><b k=\"1\"><c/></b></a>");
    ZQXXMLNode* b = d.Root()->FindNode(Z("a/b"));
    ASSERT_NE(b, nullptr);
    // The extra reference keeps b alive while the new parse releases the tree around it. Its links
    // to parent and siblings must be cleared, since those nodes may be gone, but its own child and
    // attributes stay.
    b->iRefCount += 1;
    d->ParseFmText(Z("<x/>"));
    EXPECT_EQ(b->lpParent, nullptr);
    EXPECT_EQ(b->lpNext, nullptr);
    EXPECT_EQ(b->lpPrev, nullptr);
    EXPECT_EQ(DumpNode(b), "b[k=1]{c}");
    b->Release();
}

TEST(XmlNode, AttributesSetGetAndReplace) {
    ZQXXMLNode* n = Element("n");
    ZQXString v = Z("stale");
    EXPECT_EQ(n->GetAttrib(Z("k"), v), -1);
    // A failed look-up empties the output string, so a caller that ignores the result does not go
    // on with an old value.
    EXPECT_EQ(v.Len(), 0);
    EXPECT_EQ(n->GetAttribEnum(), nullptr);

    n->SetAttrib(Z("k"), Z("1"));
    n->SetAttrib(Z("K"), Z("upper")); // names are case-sensitive
    n->SetAttrib(Z("k"), Z("2"));
    EXPECT_EQ(n->GetAttrib(Z("k"), v), 0);
    EXPECT_EQ(U8(v), "2");
    EXPECT_EQ(n->GetAttrib(Z("missing"), v), -1);
    EXPECT_EQ(v.Len(), 0);
    // DumpNode orders attributes by name, not by bucket or time of setting: K comes first although
    // k was set before it. The second setting of k replaced the value and added no entry.
    EXPECT_EQ(DumpNode(n), "n[K=upper,k=2]");
    n->Release();
}

TEST(XmlNode, AttributeEnumerationIsBucketOrder) {
    // A one-unit key hashes to its unit: with 4 buckets the walk takes d and
    // h (bucket 0), then a and e, b and f, c and g, each bucket in the order
    // of the text.
    Doc d("<n h='8' g='7' f='6' e='5' d='4' c='3' b='2' a='1'/>");
    ZQXHashEnum* e = d.Root()->GetChild()->GetAttribEnum();
    ASSERT_NE(e, nullptr);
    std::string order;
    for (; e->Key(); e->Next())
        order += U8(e->Key()->ToString()) + U8(e->Object()->ToString());
    e->Close();
    // The units of h and d are 104 and 100, both multiples of 4; h stands first in the text, so h8
    // comes before d4.
    EXPECT_EQ(order, "h8d4e5a1f6b2g7c3");
}

TEST(XmlNode, FindNodeBacktracksToALaterSameNamedElement) {
    Doc d("<a><b/><b><c/></b></a>");
    ZQXXMLNode* a = d.Root()->GetChild();
    ZQXXMLNode* b1 = a->GetChild();
    ZQXXMLNode* b2 = b1->GetNextNode();
    // The first b matches by name but has no c, so the search has to return to this level and try
    // the next b.
    EXPECT_EQ(d.Root()->FindNode(Z("/a/b/c")), b2->GetChild());
    EXPECT_EQ(d.Root()->FindNode(Z("a/b")), b1);
    EXPECT_EQ(d.Root()->FindNode(Z("/a/b/d")), nullptr);
    // A path starts at the children of the node it is asked of; the name of that node is not part
    // of it.
    EXPECT_EQ(a->FindNode(Z("b/c")), b2->GetChild());
}

TEST(XmlNode, FindNodeMatchesAnyTypeOnlyInTheLastName) {
    Doc d("<a>hello</a><z><hello><x/></hello></z>");
    ZQXXMLNode* a = d.Root()->GetChild();
    EXPECT_EQ(d.Root()->FindNode(Z("a/hello")), a->GetChild());
    // A text node keeps its text in sName, which is why a last name can match it. Names before the
    // last one must belong to elements, so a/hello/x finds nothing.
    EXPECT_EQ(d.Root()->FindNode(Z("a/hello"))->iType, ZQXXML_TEXT);
    EXPECT_EQ(d.Root()->FindNode(Z("a/hello/x")), nullptr);
    EXPECT_NE(d.Root()->FindNode(Z("z/hello/x")), nullptr);
}

TEST(XmlNode, FindNodePathForms) {
    Doc d("<a><b/><><c/></></a>");
    ZQXXMLNode* a = d.Root()->GetChild();
    ZQXXMLNode* b = a->GetChild();
    ZQXXMLNode* unnamed = b->GetNextNode();
    EXPECT_EQ(d.Root()->FindNode(Z("a")), a);
    EXPECT_EQ(d.Root()->FindNode(Z("/a")), a);
    EXPECT_EQ(d.Root()->FindNode(Z("//a")), nullptr); // one "/" dropped, then an empty name
    EXPECT_EQ(d.Root()->FindNode(Z("a//b")), b);      // each level drops one leading "/"
    EXPECT_EQ(d.Root()->FindNode(Z("a/")), unnamed);  // trailing "/": an empty last name
    // After "a/" the rest is "//c": one "/" is dropped, the empty name before the next one matches
    // the unnamed element, and c is found in it.
    EXPECT_EQ(d.Root()->FindNode(Z("a///c")), unnamed->GetChild());
}

// One call per level would use up the call stack at 100,000 levels, so Release has to walk the
// chain in a loop. Attributes on every tenth node make it free those on the way too.
TEST(XmlNode, DeepChainReleasesWithoutRecursion) {
    ZQXXMLNode* top = Element("top");
    ZQXXMLNode* n = top;
    for (int i = 0; i < 100000; ++i) {
        n = Add(n, "d");
        if (i % 10 == 0) n->SetAttrib(Z("i"), Z("v"));
    }
    top->Release();
}

TEST(XmlNode, RemoveChildReleasesDeepSubtree) {
    ZQXXMLNode* top = Element("top");
    ZQXXMLNode* first = Add(top, "first");
    ZQXXMLNode* n = first;
    for (int i = 0; i < 100000; ++i)
        n = Add(n, "d");
    Add(top, "second");
    // Dropping the last reference here frees the whole chain, while second must move up to be the
    // first child with no previous sibling.
    EXPECT_EQ(top->RemoveChild(first), 0);
    EXPECT_EQ(Children(top), "second");
    top->Release();
}

} // namespace
