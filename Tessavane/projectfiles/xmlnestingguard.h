#ifndef XMLNESTINGGUARD_H
#define XMLNESTINGGUARD_H

class QByteArray;
class QXmlStreamReader;

// QtXml's DOM parses and frees its nodes recursively, once per level of
// nesting, so a hostile document of deeply nested elements would exhaust the
// stack. Project documents need a handful of levels; deeper ones are refused.
class XmlNestingGuard
{
public:
    static constexpr int MaxDepth = 256;

    enum class Result
    {
        WithinLimit,
        TooDeep,
        NotWellFormed
    };

    // Reads bytes through once with a streaming reader, which does not
    // recurse, before they are handed to QDomDocument::setContent.
    static Result check(const QByteArray &bytes);

    // For a caller that streams the document itself: call on each start
    // element; past MaxDepth it raises an error on reader and returns false.
    bool enter(QXmlStreamReader &reader);
    // Call on each end element.
    void leave();

private:
    int m_depth = 0;
};

#endif // XMLNESTINGGUARD_H
