#include "projectfiles/pagexmltree.h"

#include "projectfiles/xmlnestingguard.h"

#include <QByteArray>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QXmlStreamReader>

#include <bitset>

namespace {

// Of white space alone, as the DOM reader has always judged a text (which
// takes in no-break spaces and the like, not only XML's four).
bool isSpaceOnly(const QChar *begin, const QChar *end)
{
    for (const QChar *c = begin; c != end; ++c) {
        if (!c->isSpace())
            return false;
    }
    return true;
}

// The name's number among the first `searched` names, trying the one after
// the last found first; -1 when none of them is the name.
int findName(const QVector<QString> &names, int &last, int searched, const QStringRef &name)
{
    const int next = last + 1;
    if (next < names.size() && names.at(next) == name)
        return last = next;
    for (int i = 0; i < searched; ++i) {
        if (names.at(i) == name)
            return last = i;
    }
    return -1;
}

} // namespace

const QString &PageXmlElement::tagName() const
{
    static const QString none;
    return isNull() ? none : m_tree->m_names.at(m_tree->node(m_index).name);
}

QStringRef PageXmlElement::textView() const
{
    if (isNull())
        return QStringRef();
    const PageXmlTree::Node &node = m_tree->node(m_index);
    return QStringRef(&m_tree->m_text, node.textBegin, node.textEnd - node.textBegin);
}

template <class Name>
int PageXmlElement::findAttribute(const Name &name) const
{
    if (isNull())
        return -1;
    const PageXmlTree::Node &node = m_tree->node(m_index);
    const int count = node.endAttribute - node.firstAttribute;
    // The readers ask for attributes in the order they are written: the
    // search starts after the last one found.
    const int start = qBound(node.firstAttribute, m_tree->m_lastAttribute, node.endAttribute);
    for (int n = 0; n < count; ++n) {
        int i = start + n;
        if (i >= node.endAttribute)
            i -= count;
        if (m_tree->m_names.at(m_tree->m_attributes.at(i).name) == name) {
            m_tree->m_lastAttribute = i + 1;
            return i;
        }
    }
    return -1;
}

bool PageXmlElement::hasAttribute(QLatin1String name) const
{
    return findAttribute(name) >= 0;
}

bool PageXmlElement::hasAttribute(const QString &name) const
{
    return findAttribute(name) >= 0;
}

bool PageXmlElement::attributeView(QLatin1String name, QStringRef *value) const
{
    const int i = findAttribute(name);
    if (i < 0)
        return false;
    const PageXmlTree::Attribute &a = m_tree->m_attributes.at(i);
    *value = QStringRef(&m_tree->m_attributeText, a.begin, a.end - a.begin);
    return true;
}

QString PageXmlElement::attribute(QLatin1String name, const QString &fallback) const
{
    QStringRef value;
    return attributeView(name, &value) ? value.toString() : fallback;
}

QString PageXmlElement::attribute(const QString &name, const QString &fallback) const
{
    const int i = findAttribute(name);
    if (i < 0)
        return fallback;
    const PageXmlTree::Attribute &a = m_tree->m_attributes.at(i);
    return m_tree->m_attributeText.mid(a.begin, a.end - a.begin);
}

QXmlStreamAttributes PageXmlElement::attributes() const
{
    QXmlStreamAttributes all;
    if (isNull())
        return all;
    const PageXmlTree::Node &node = m_tree->node(m_index);
    for (int i = node.firstAttribute; i < node.endAttribute; ++i) {
        const PageXmlTree::Attribute &a = m_tree->m_attributes.at(i);
        all.append(m_tree->m_names.at(a.name), m_tree->m_attributeText.mid(a.begin, a.end - a.begin));
    }
    return all;
}

PageXmlElement PageXmlElement::firstChildElement(const QString &name) const
{
    if (isNull())
        return PageXmlElement();
    int i = m_tree->node(m_index).firstChild;
    while (i >= 0 && !name.isEmpty() && m_tree->m_names.at(m_tree->node(i).name) != name)
        i = m_tree->node(i).nextSibling;
    return PageXmlElement(m_tree, i);
}

PageXmlElement PageXmlElement::nextSiblingElement(const QString &name) const
{
    if (isNull())
        return PageXmlElement();
    int i = m_tree->node(m_index).nextSibling;
    while (i >= 0 && !name.isEmpty() && m_tree->m_names.at(m_tree->node(i).name) != name)
        i = m_tree->node(i).nextSibling;
    return PageXmlElement(m_tree, i);
}

bool PageXmlElement::namesUnique(const PageXmlElement *elements, int count)
{
    // The first names a tree meets are kept once each (see nameOf()), so
    // among them the same number is the same name.
    std::bitset<PageXmlTree::SearchedNames> seen;
    for (int i = 0; i < count; ++i) {
        const PageXmlElement &e = elements[i];
        if (e.isNull() || e.m_tree != elements[0].m_tree)
            return false;
        const int name = e.m_tree->node(e.m_index).name;
        if (name >= PageXmlTree::SearchedNames || seen.test(size_t(name)))
            return false;
        seen.set(size_t(name));
    }
    return true;
}

void PageXmlTree::clear(bool keepNames)
{
    m_nodes.resize(0);
    m_attributes.resize(0);
    m_attributeText.resize(0);
    m_text.resize(0);
    m_open.resize(0);
    m_lastAttribute = 0;
    if (!keepNames) {
        m_names.clear();
        m_lastName = -1;
    }
}

int PageXmlTree::nameOf(const QStringRef &name)
{
    // Only so many names are searched, so a file of ever new names costs no
    // more than a name each.
    const int found = findName(m_names, m_lastName, qMin(m_names.size(), SearchedNames), name);
    if (found >= 0)
        return found;
    m_names.append(name.toString());
    return m_lastName = m_names.size() - 1;
}

int PageXmlTree::nameOf(const QString &name)
{
    return nameOf(QStringRef(&name));
}

int PageXmlTree::openElement(int name)
{
    const int index = m_nodes.size();
    if (!m_open.isEmpty()) {
        std::pair<int, int> &parent = m_open.last();
        if (parent.second >= 0)
            m_nodes[parent.second].nextSibling = index;
        else
            m_nodes[parent.first].firstChild = index;
        parent.second = index;
    }
    Node node;
    node.name = name;
    node.firstAttribute = node.endAttribute = m_attributes.size();
    node.textBegin = m_text.size();
    m_nodes.append(node);
    m_open.append({index, -1});
    return index;
}

void PageXmlTree::closeElement()
{
    m_nodes[m_open.takeLast().first].textEnd = m_text.size();
}

void PageXmlTree::addAttribute(int name, const QStringRef &value)
{
    const int begin = m_attributeText.size();
    m_attributeText += value;
    m_attributes.append({name, begin, m_attributeText.size()});
    m_nodes.last().endAttribute = m_attributes.size();
}

void PageXmlTree::addAttribute(int name, const QString &value)
{
    addAttribute(name, QStringRef(&value));
}

PageXmlTree::Result PageXmlTree::read(const QByteArray &bytes)
{
    clear(false);
    // Every element starts at a "<": at most that many nodes, so the vector
    // need not grow by copying what it holds. Bounded, as a file of "<" in
    // comments would otherwise reserve many times its size; past the bound
    // the vector grows as it needs.
    m_nodes.reserve(qMin(int(bytes.count('<')), 1 << 17));
    QXmlStreamReader reader(bytes);
    // Names are taken as written, prefix and all, and a prefix needs no
    // declaration: page files are read as plain XML, not as namespaced XML.
    reader.setNamespaceProcessing(false);
    XmlNestingGuard guard;
    bool tooDeep = false;
    bool read = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A second top-level element: the reader reports the error.
        if (read)
            continue;
        if (!guard.enter(reader)) {
            tooDeep = true;
            break;
        }
        const Result result = readElement(reader, guard);
        if (result != Result::Read) {
            tooDeep = result == Result::TooDeep;
            break;
        }
        read = true;
    }
    if (tooDeep || reader.hasError() || !read) {
        clear(false);
        return tooDeep ? Result::TooDeep : Result::NotWellFormed;
    }
    return Result::Read;
}

PageXmlTree::Result PageXmlTree::readElement(QXmlStreamReader &reader, XmlNestingGuard &guard)
{
    clear(true);
    // The reader may hand one run of text over in pieces (at references);
    // the run is judged as a whole. A run of white space alone is layout of
    // the file, not content, and is taken back out; a character-data section
    // is content whatever it holds.
    int run = -1; // where the open run of text began
    const auto endRun = [this, &run] {
        if (run < 0)
            return;
        if (isSpaceOnly(m_text.constData() + run, m_text.constData() + m_text.size()))
            m_text.resize(run);
        run = -1;
    };
    const auto startElement = [this, &reader] {
        openElement(nameOf(reader.qualifiedName()));
        // The reader's list is shared for the moment only: it is dropped
        // before the next token, so the reader need not copy it.
        const QXmlStreamAttributes attributes = reader.attributes();
        for (const QXmlStreamAttribute &a : attributes)
            addAttribute(nameOf(a.qualifiedName()), a.value());
    };
    startElement();
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token != QXmlStreamReader::Characters || reader.isCDATA())
            endRun();
        switch (token) {
        case QXmlStreamReader::StartElement:
            if (!guard.enter(reader)) {
                clear(true);
                return Result::TooDeep;
            }
            startElement();
            break;
        case QXmlStreamReader::EndElement:
            guard.leave();
            closeElement();
            if (m_open.isEmpty())
                return Result::Read;
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isCDATA() && run < 0)
                run = m_text.size();
            m_text += reader.text();
            break;
        default:
            break;
        }
    }
    clear(true);
    return Result::NotWellFormed;
}

PageXmlTree::Result PageXmlTree::read(const QDomElement &element)
{
    clear(false);
    if (element.isNull())
        return Result::NotWellFormed;
    // The element's own nodes as the DOM holds them: elements, and texts and
    // character-data sections directly inside an element (what an element's
    // text is made of); comments, instructions and entity references carry
    // no page data. Walked without recursion, in document order.
    QVector<QDomNode> next; // of each open element, the next child node to take
    const auto addElement = [this, &next](const QDomElement &e) {
        openElement(nameOf(e.tagName()));
        const QDomNamedNodeMap attributes = e.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr attribute = attributes.item(i).toAttr();
            addAttribute(nameOf(attribute.name()), attribute.value());
        }
        next.append(e.firstChild());
        return next.size() <= XmlNestingGuard::MaxDepth;
    };
    if (!addElement(element)) {
        clear(false);
        return Result::TooDeep;
    }
    while (!next.isEmpty()) {
        QDomNode child = next.last();
        if (child.isNull()) {
            next.removeLast();
            closeElement();
            continue;
        }
        next.last() = child.nextSibling();
        if (child.isElement()) {
            if (!addElement(child.toElement())) {
                clear(false);
                return Result::TooDeep;
            }
        } else if (child.isText()) { // character-data sections too
            m_text += child.nodeValue();
        }
    }
    return Result::Read;
}
