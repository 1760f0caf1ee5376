#ifndef PAGEXMLTREE_H
#define PAGEXMLTREE_H

// A page file element read by a streaming reader into a compact tree: each
// element's name, attributes and whole text (the texts of all its descendants
// in document order, as an element's text is read). The page reader reads
// one item at a time into a tree it reuses and looks the item's elements up
// in it by name; building a full document object model first cost more than
// everything else the reader does. Internal to the page file reader.

#include <QString>
#include <QStringRef>
#include <QVector>
#include <QXmlStreamAttributes>

class QByteArray;
class QDomElement;
class QXmlStreamReader;
class PageXmlTree;
class XmlNestingGuard;

// One element of a tree, or none (null). Cheap to copy; valid while its tree
// lives and reads nothing new.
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
    QString text() const { return textView().toString(); }
    // The whole text where the tree keeps it (empty for a null element).
    QStringRef textView() const;
    bool hasAttribute(QLatin1String name) const;
    bool hasAttribute(const QString &name) const;
    QString attribute(QLatin1String name, const QString &fallback = QString()) const;
    QString attribute(const QString &name, const QString &fallback = QString()) const;
    // Whether the attribute is there; if so, its value where the tree keeps it.
    bool attributeView(QLatin1String name, QStringRef *value) const;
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
    template <class Name>
    int findAttribute(const Name &name) const;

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
    // Reads the element whose start the reader has just read (and the guard
    // entered) up to its end, as the tree's document element, in place of
    // what the tree held. The names met before are kept, so a tree that reads
    // one item after another finds its names at once. On any result but Read
    // the tree stays empty and the reader has an error.
    Result readElement(QXmlStreamReader &reader, XmlNestingGuard &guard);
    // Reads one element of a DOM document (the element as a tree of its own),
    // taking the nodes the DOM holds.
    Result read(const QDomElement &element);

    PageXmlElement documentElement() const { return PageXmlElement(this, m_nodes.isEmpty() ? -1 : 0); }

private:
    friend class PageXmlElement;
    // Elements in document order. The texts of all elements go one after
    // another into one buffer, in document order, so an element's whole text
    // is the stretch of it between its start and its end: nothing is copied
    // into every enclosing element, and asking costs no joining.
    // Plain numbers: names, attributes and texts are kept apart, so a page of
    // thousands of items makes no string, list or destructor call per node.
    struct Node
    {
        int name = -1; // into m_names
        int firstAttribute = 0;
        int endAttribute = 0;
        int textBegin = 0;
        int textEnd = 0;
        int firstChild = -1;
        int nextSibling = -1;
    };
    struct Attribute
    {
        int name;  // into m_names
        int begin; // the value, in m_attributeText
        int end;
    };
    const Node &node(int index) const { return m_nodes.at(index); }
    // Empties the tree; its buffers keep their room for the next element.
    void clear(bool keepNames);
    // The node of a new element, linked in as the next child of the open
    // element (if any), which becomes open itself.
    int openElement(int name);
    void closeElement();
    void addAttribute(int name, const QStringRef &value);
    void addAttribute(int name, const QString &value);
    int nameOf(const QStringRef &name);
    int nameOf(const QString &name);

    // The names searched for one already met; the first ones are kept once
    // each, those after them may come more than once.
    static constexpr int SearchedNames = 128;

    QVector<Node> m_nodes;
    QVector<QString> m_names; // names repeat on every item: each kept once
    QVector<Attribute> m_attributes;
    QString m_attributeText;
    QString m_text;
    // While reading: the open elements, innermost last, and the last child
    // of each.
    QVector<std::pair<int, int>> m_open;
    // Items repeat their names in the same order: the name after the last
    // one found is tried first, and the attribute after the last one found.
    int m_lastName = -1;
    mutable int m_lastAttribute = 0;
};

#endif // PAGEXMLTREE_H
