#include "projectfiles/pagexmltree.h"

#include "projectfiles/xmlnestingguard.h"

#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QXmlStreamReader>

#include <bitset>

namespace {

// Of white space alone, as the DOM reader has always judged a text (which
// takes in no-break spaces and the like, not only XML's four).
bool isSpaceOnly(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

} // namespace

const QString &PageXmlElement::tagName() const
{
    static const QString none;
    return isNull() ? none : m_tree->m_names.at(m_tree->node(m_index).name);
}

QString PageXmlElement::text() const
{
    if (isNull())
        return QString();
    const int end = m_tree->node(m_index).subtreeEnd;
    QString text;
    for (int i = m_index + 1; i < end; ++i) {
        const PageXmlTree::Node &node = m_tree->node(i);
        if (node.isText())
            text += m_tree->m_texts.at(node.data);
    }
    return text;
}

bool PageXmlElement::hasAttribute(const QString &name) const
{
    return attributes().hasAttribute(name);
}

QString PageXmlElement::attribute(const QString &name, const QString &fallback) const
{
    const QXmlStreamAttributes all = attributes();
    for (const QXmlStreamAttribute &attribute : all) {
        if (attribute.qualifiedName() == name)
            return attribute.value().toString();
    }
    return fallback;
}

QXmlStreamAttributes PageXmlElement::attributes() const
{
    if (isNull())
        return QXmlStreamAttributes();
    const int data = m_tree->node(m_index).data;
    return data < 0 ? QXmlStreamAttributes() : m_tree->m_attributes.at(data);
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
    // The first names a tree meets are kept once each (see read()), so among
    // them the same number is the same name.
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

void PageXmlTree::clear()
{
    m_nodes.clear();
    m_names.clear();
    m_attributes.clear();
    m_texts.clear();
}

int PageXmlTree::appendElement(int name, int parent)
{
    const int index = m_nodes.size();
    if (parent >= 0) {
        Node &p = m_nodes[parent];
        if (p.lastChild >= 0)
            m_nodes[p.lastChild].nextSibling = index;
        else
            p.firstChild = index;
        p.lastChild = index;
    }
    Node node;
    node.name = name;
    m_nodes.append(node);
    return index;
}

void PageXmlTree::appendText(QString &&text)
{
    Node node;
    node.data = m_texts.size();
    m_texts.append(std::move(text));
    m_nodes.append(node);
}

PageXmlTree::Result PageXmlTree::read(const QByteArray &bytes)
{
    clear();
    // Every element and every text starts at a "<" or ends at one: at most
    // that many nodes, so the vector need not grow by copying what it holds.
    // Bounded, as a file of "<" in comments would otherwise reserve many
    // times its size; past the bound the vector grows as it needs.
    const int tags = bytes.count('<');
    m_nodes.reserve(qMin(tags, 1 << 17));
    m_texts.reserve(qMin(tags / 2, 1 << 16));
    QXmlStreamReader reader(bytes);
    // Names are taken as written, prefix and all, and a prefix needs no
    // declaration: page files are read as plain XML, not as namespaced XML.
    reader.setNamespaceProcessing(false);
    XmlNestingGuard guard;
    QVector<int> open; // the elements not yet closed, innermost last
    // Items repeat their elements in the same order: the name after the last
    // one found is tried first. Only so many are searched, so a file of ever
    // new names costs no more than a name each.
    int lastName = -1;
    const auto nameOf = [this, &lastName](const QStringRef &qualified) {
        const int next = lastName + 1;
        if (next < m_names.size() && m_names.at(next) == qualified)
            return lastName = next;
        const int searched = qMin(m_names.size(), SearchedNames);
        for (int i = 0; i < searched; ++i) {
            if (m_names.at(i) == qualified)
                return lastName = i;
        }
        m_names.append(qualified.toString());
        return lastName = m_names.size() - 1;
    };
    // The last node is a text of the innermost open element, which the next
    // piece of text continues; a tag in between ends it, so text after a
    // closed child stays the parent's own.
    bool textContinues = false;
    const auto addText = [this, &textContinues](QString &&text) {
        if (textContinues) {
            m_texts.last() += text;
        } else {
            appendText(std::move(text));
            textContinues = true;
        }
    };
    // The reader may hand one run of text over in pieces (at references);
    // the run is judged as a whole. A run of white space alone is layout of
    // the file, not content; a character-data section is content whatever it
    // holds.
    // The run keeps its buffer from run to run: most runs are the file's
    // indentation, copied in and dropped; a kept one is copied out.
    QString run;
    const auto endRun = [&run, &addText, &open] {
        if (run.isEmpty())
            return;
        if (!open.isEmpty() && !isSpaceOnly(run))
            addText(QString(run.constData(), run.size()));
        run.resize(0);
    };
    bool tooDeep = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token != QXmlStreamReader::Characters || reader.isCDATA())
            endRun();
        if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::EndElement)
            textContinues = false;
        switch (token) {
        case QXmlStreamReader::StartElement: {
            if (!guard.enter(reader)) {
                tooDeep = true;
                break;
            }
            if (open.isEmpty() && !m_nodes.isEmpty())
                break; // a second top-level element: the reader reports the error
            const int index =
                appendElement(nameOf(reader.qualifiedName()), open.isEmpty() ? -1 : open.last());
            // A copy shares the reader's own list, which it must then copy
            // anew for the next element: taken only when there is something.
            QXmlStreamAttributes attributes = reader.attributes();
            if (!attributes.isEmpty()) {
                m_nodes[index].data = m_attributes.size();
                m_attributes.append(std::move(attributes));
            }
            open.append(index);
            break;
        }
        case QXmlStreamReader::EndElement:
            guard.leave();
            if (!open.isEmpty())
                m_nodes[open.takeLast()].subtreeEnd = m_nodes.size();
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA()) {
                if (!open.isEmpty())
                    addText(reader.text().toString());
            } else {
                run += reader.text();
            }
            break;
        default:
            break;
        }
    }
    if (tooDeep || reader.hasError() || m_nodes.isEmpty()) {
        clear();
        return tooDeep ? Result::TooDeep : Result::NotWellFormed;
    }
    return Result::Read;
}

PageXmlTree::Result PageXmlTree::read(const QDomElement &element)
{
    clear();
    if (element.isNull())
        return Result::NotWellFormed;
    // The element's own nodes as the DOM holds them: elements, and texts and
    // character-data sections directly inside an element (what an element's
    // text is made of); comments, instructions and entity references carry
    // no page data. Walked without recursion, in document order.
    struct Open
    {
        int index;
        QDomNode next; // the next child node to take
    };
    QVector<Open> open;
    const auto addElement = [this, &open](const QDomElement &e) {
        const int name = m_names.indexOf(e.tagName());
        const int index =
            appendElement(name >= 0 ? name : m_names.size(), open.isEmpty() ? -1 : open.last().index);
        if (name < 0)
            m_names.append(e.tagName());
        const QDomNamedNodeMap attributes = e.attributes();
        if (attributes.count() > 0) {
            QXmlStreamAttributes list;
            for (int i = 0; i < attributes.count(); ++i) {
                const QDomAttr attribute = attributes.item(i).toAttr();
                list.append(attribute.name(), attribute.value());
            }
            m_nodes[index].data = m_attributes.size();
            m_attributes.append(list);
        }
        open.append({index, e.firstChild()});
        return open.size() <= XmlNestingGuard::MaxDepth;
    };
    if (!addElement(element)) {
        clear();
        return Result::TooDeep;
    }
    while (!open.isEmpty()) {
        QDomNode child = open.last().next;
        if (child.isNull()) {
            m_nodes[open.takeLast().index].subtreeEnd = m_nodes.size();
            continue;
        }
        open.last().next = child.nextSibling();
        if (child.isElement()) {
            if (!addElement(child.toElement())) {
                clear();
                return Result::TooDeep;
            }
        } else if (child.isText()) { // character-data sections too
            appendText(child.nodeValue());
        }
    }
    return Result::Read;
}
