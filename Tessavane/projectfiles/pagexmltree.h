#ifndef PAGEXMLTREE_H
#define PAGEXMLTREE_H

// A page file read in one pass of a streaming reader into a compact tree of
// its elements: each element's name, attributes and whole text (the texts of
// all its descendants in document order, as an element's text is read). The
// page reader looks elements up in it by name; building a full document
// object model first cost more than everything else the reader does.
// Internal to the page file reader.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QXmlStreamAttributes>

class QDomElement;
class PageXmlTree;

// One element of a tree, or none (null). Cheap to copy; valid while its tree lives.
class PageXmlElement
{
public:
    PageXmlElement() = default;
    PageXmlElement(const PageXmlTree *tree, int index)
        : m_tree(tree)
        , m_index(index)
    {}

    bool isNull() const { return !m_tree || m_index < 0; }
    // Empty for a null element.
    const QString &tagName() const;
    QString text() const;
    bool hasAttribute(const QString &name) const;
    QString attribute(const QString &name, const QString &fallback = QString()) const;
    // All attributes, as written (empty for a null element).
    QXmlStreamAttributes attributes() const;
    // The first child element / next sibling element, of the given name
    // unless the name is empty.
    PageXmlElement firstChildElement(const QString &name = QString()) const;
    PageXmlElement nextSiblingElement(const QString &name = QString()) const;
    // Whether no two of the elements, all of one tree, have the same name; false
    // also when that is not known at once.
    static bool namesUnique(const PageXmlElement *elements, int count);

private:
    const PageXmlTree *m_tree = nullptr;
    int m_index = -1;
};

class PageXmlTree
{
public:
    enum class Result
    {
        Read,
        TooDeep,      // nested deeper than XmlNestingGuard::MaxDepth
        NotWellFormed // includes an empty input
    };

    // Reads the document; on any result but Read the tree stays empty.
    Result read(const QByteArray &bytes);
    // Reads one element of a DOM document (the element as a tree of its own),
    // taking the nodes the DOM holds.
    Result read(const QDomElement &element);

    PageXmlElement documentElement() const { return PageXmlElement(this, m_nodes.isEmpty() ? -1 : 0); }

private:
    friend class PageXmlElement;
    // Elements and texts in document order, so that the nodes of an element's
    // subtree are the ones up to its subtreeEnd. A text node has no name and is
    // linked to no other node; an element's text is put together only when
    // asked for (copying it into every enclosing element would let a deeply
    // nested file of large texts take a multiple of its size in memory).
    // Plain numbers: names, attributes and texts are kept apart, so a page of
    // thousands of items makes no string, list or destructor call per node.
    struct Node
    {
        int name = -1; // into m_names; -1 for a text node
        int data = -1; // an element's attributes (-1: none), a text node's text
        int firstChild = -1;
        int lastChild = -1;
        int nextSibling = -1;
        int subtreeEnd = -1;
        bool isText() const { return name < 0; }
    };
    const Node &node(int index) const { return m_nodes.at(index); }
    void clear();
    // The node of a new element, linked in as the last child of the parent (if any).
    int appendElement(int name, int parent);
    void appendText(QString &&text);

    // The names searched for one already met; the first ones are kept once
    // each, those after them may come more than once.
    static constexpr int SearchedNames = 128;

    QVector<Node> m_nodes;
    QVector<QString> m_names; // names repeat on every item: each kept once
    QVector<QXmlStreamAttributes> m_attributes;
    QVector<QString> m_texts;
};

#endif // PAGEXMLTREE_H
