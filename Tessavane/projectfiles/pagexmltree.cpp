#include "projectfiles/pagexmltree.h"

#include "projectfiles/xmlnestingguard.h"

#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QXmlStreamReader>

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

QString PageXmlElement::tagName() const
{
    return isNull() ? QString() : m_tree->m_nodes.at(m_index).name;
}

QString PageXmlElement::text() const
{
    if (isNull())
        return QString();
    const auto &nodes = m_tree->m_nodes;
    const int end = nodes.at(m_index).subtreeEnd;
    QString text;
    for (int i = m_index + 1; i < end; ++i) {
        if (nodes.at(i).isText)
            text += nodes.at(i).text;
    }
    return text;
}

bool PageXmlElement::hasAttribute(const QString &name) const
{
    return !isNull() && m_tree->m_nodes.at(m_index).attributes.hasAttribute(name);
}

QString PageXmlElement::attribute(const QString &name, const QString &fallback) const
{
    if (isNull())
        return fallback;
    const QXmlStreamAttributes &attributes = m_tree->m_nodes.at(m_index).attributes;
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (attribute.qualifiedName() == name)
            return attribute.value().toString();
    }
    return fallback;
}

QXmlStreamAttributes PageXmlElement::attributes() const
{
    return isNull() ? QXmlStreamAttributes() : m_tree->m_nodes.at(m_index).attributes;
}

PageXmlElement PageXmlElement::firstChildElement(const QString &name) const
{
    if (isNull())
        return PageXmlElement();
    int i = m_tree->m_nodes.at(m_index).firstChild;
    while (i >= 0 && !name.isEmpty() && m_tree->m_nodes.at(i).name != name)
        i = m_tree->m_nodes.at(i).nextSibling;
    return PageXmlElement(m_tree, i);
}

PageXmlElement PageXmlElement::nextSiblingElement(const QString &name) const
{
    if (isNull())
        return PageXmlElement();
    int i = m_tree->m_nodes.at(m_index).nextSibling;
    while (i >= 0 && !name.isEmpty() && m_tree->m_nodes.at(i).name != name)
        i = m_tree->m_nodes.at(i).nextSibling;
    return PageXmlElement(m_tree, i);
}

PageXmlTree::Result PageXmlTree::read(const QByteArray &bytes)
{
    m_nodes.clear();
    // Every element and every text starts at a "<" or ends at one: at most
    // that many nodes, so the vector need not grow by copying what it holds.
    // Bounded, as a file of "<" in comments would otherwise reserve many
    // times its size; past the bound the vector grows as it needs.
    m_nodes.reserve(qMin(bytes.count('<'), 1 << 17));
    QXmlStreamReader reader(bytes);
    // Names are taken as written, prefix and all, and a prefix needs no
    // declaration: page files are read as plain XML, not as namespaced XML.
    reader.setNamespaceProcessing(false);
    XmlNestingGuard guard;
    QVector<int> open; // the elements not yet closed, innermost last
    // Names repeat on every item: one shared string per name.
    QVector<QString> names;
    // The last node is a text of the innermost open element, which the next
    // piece of text continues; a tag in between ends it, so text after a
    // closed child stays the parent's own.
    bool textContinues = false;
    const auto addText = [this, &textContinues](QString &&text) {
        if (textContinues) {
            m_nodes.last().text += text;
        } else {
            Node node;
            node.isText = true;
            node.text = std::move(text);
            m_nodes.append(std::move(node));
            textContinues = true;
        }
    };
    // The reader may hand one run of text over in pieces (at references);
    // the run is judged as a whole. A run of white space alone is layout of
    // the file, not content; a character-data section is content whatever it
    // holds.
    QString run;
    const auto endRun = [&run, &addText, &open] {
        if (run.isEmpty())
            return;
        if (!open.isEmpty() && !isSpaceOnly(run))
            addText(std::move(run));
        run.clear();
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
            const QStringRef qualified = reader.qualifiedName();
            Node node;
            for (const QString &name : qAsConst(names)) {
                if (name == qualified) {
                    node.name = name;
                    break;
                }
            }
            if (node.name.isNull()) {
                node.name = qualified.toString();
                if (names.size() < 128)
                    names.append(node.name);
            }
            // A copy shares the reader's own list, which it must then copy
            // anew for the next element: taken only when there is something.
            QXmlStreamAttributes attributes = reader.attributes();
            if (!attributes.isEmpty())
                node.attributes = std::move(attributes);
            const int index = m_nodes.size();
            if (!open.isEmpty()) {
                Node &parent = m_nodes[open.last()];
                if (parent.lastChild >= 0)
                    m_nodes[parent.lastChild].nextSibling = index;
                else
                    parent.firstChild = index;
                parent.lastChild = index;
            } else if (index > 0) {
                // A second top-level element: the reader reports the error.
                break;
            }
            m_nodes.append(std::move(node));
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
        m_nodes.clear();
        return tooDeep ? Result::TooDeep : Result::NotWellFormed;
    }
    return Result::Read;
}

PageXmlTree::Result PageXmlTree::read(const QDomElement &element)
{
    m_nodes.clear();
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
        Node node;
        node.name = e.tagName();
        const QDomNamedNodeMap attributes = e.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr attribute = attributes.item(i).toAttr();
            node.attributes.append(attribute.name(), attribute.value());
        }
        const int index = m_nodes.size();
        if (!open.isEmpty()) {
            Node &parent = m_nodes[open.last().index];
            if (parent.lastChild >= 0)
                m_nodes[parent.lastChild].nextSibling = index;
            else
                parent.firstChild = index;
            parent.lastChild = index;
        }
        m_nodes.append(std::move(node));
        open.append({index, e.firstChild()});
        return open.size() <= XmlNestingGuard::MaxDepth;
    };
    if (!addElement(element)) {
        m_nodes.clear();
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
                m_nodes.clear();
                return Result::TooDeep;
            }
        } else if (child.isText()) { // character-data sections too
            Node text;
            text.isText = true;
            text.text = child.nodeValue();
            m_nodes.append(std::move(text));
        }
    }
    return Result::Read;
}
