#include "projectfiles/pagexmltree.h"

#include "projectfiles/xmlnestingguard.h"

#include <QDomElement>
#include <QTextStream>
#include <QXmlStreamReader>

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
    XmlNestingGuard guard;
    QVector<int> open; // the elements not yet closed, innermost last
    // Names repeat on every item: one shared string per name.
    QVector<QString> names;
    bool tooDeep = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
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
            // Text of white space alone is layout of the file, not content;
            // a character-data section is content whatever it holds.
            if (!open.isEmpty() && (reader.isCDATA() || !reader.isWhitespace())) {
                if (m_nodes.last().isText) {
                    m_nodes.last().text += reader.text();
                } else {
                    Node text;
                    text.isText = true;
                    text.text = reader.text().toString();
                    m_nodes.append(std::move(text));
                }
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
    QString xml;
    QTextStream stream(&xml);
    element.save(stream, -1);
    stream.flush();
    return read(xml.toUtf8());
}
