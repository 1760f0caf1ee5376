#include "jsontext.h"

#include <QSet>
#include <QVarLengthArray>

#include <cstring>

namespace {

// Qt's reader refuses deeper texts without building them.
constexpr int MaxDepth = 1024;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A member name as the scan met it: the raw bytes while they are plain ASCII without an
// escape (nearly every name; compared in place, nothing decoded or allocated), else the
// text Qt's reader would decode it to. Bytes outside ASCII are decoded too, since Qt turns
// different invalid sequences into the same replacement character.
struct Name
{
    const char *raw = nullptr;
    int size = 0;
    QString decoded; // used when raw is null

    QString text() const { return raw ? QString::fromLatin1(raw, size) : decoded; }
    bool operator==(const Name &other) const
    {
        if (raw && other.raw)
            return size == other.size && std::memcmp(raw, other.raw, size_t(size)) == 0;
        return text() == other.text();
    }
};

// Walks the text once, keeping the names seen in each open object. Only strings and
// brackets matter: numbers, literals, colons and commas are stepped over, since a text
// broken there is refused by Qt's reader, which frees what it built.
class NameScanner
{
public:
    explicit NameScanner(const QByteArray &text)
        : mBegin(text.constData())
        , mPos(text.constData())
        , mEnd(text.constData() + text.size())
    {}

    QString run(int *offset)
    {
        // An object's next string is a name when it follows '{' or ','.
        bool expectName = false;
        while (mPos < mEnd) {
            const char c = *mPos;
            switch (c) {
            case '{':
            case '[':
                if (mOpen.size() >= MaxDepth)
                    return QString();
                mOpen.append(Level{c == '{', mNames.size(), {}});
                expectName = c == '{';
                ++mPos;
                break;
            case '}':
            case ']':
                if (mOpen.isEmpty() || mOpen.last().isObject != (c == '}'))
                    return QString();
                mNames.resize(mOpen.last().firstName);
                mOpen.removeLast();
                expectName = false;
                ++mPos;
                break;
            case ',':
                expectName = !mOpen.isEmpty() && mOpen.last().isObject;
                ++mPos;
                break;
            case '"': {
                const char *start = mPos;
                Name name;
                if (!readString(expectName ? &name : nullptr))
                    return QString();
                if (expectName) {
                    if (isRepeat(name)) {
                        if (offset)
                            *offset = int(start - mBegin);
                        return name.text();
                    }
                    expectName = false;
                }
                break;
            }
            default:
                ++mPos;
                break;
            }
        }
        return QString();
    }

private:
    // An object's names lie in mNames from firstName on. Most objects have a few, looked
    // through in place; one with many keeps their texts in a set as well.
    static constexpr int ScanLimit = 16;
    struct Level
    {
        bool isObject;
        int firstName;
        QSet<QString> texts; // filled once the object has more than ScanLimit names
    };

    // Notes the name in the innermost object; true when that object had it already.
    bool isRepeat(const Name &name)
    {
        Level &level = mOpen.last();
        const int count = mNames.size() - level.firstName;
        if (count < ScanLimit) {
            for (int i = level.firstName; i < mNames.size(); ++i) {
                if (mNames.at(i) == name)
                    return true;
            }
            mNames.append(name);
            return false;
        }
        if (level.texts.isEmpty()) {
            for (int i = level.firstName; i < mNames.size(); ++i)
                level.texts.insert(mNames.at(i).text());
        }
        const QString text = name.text();
        if (level.texts.contains(text))
            return true;
        level.texts.insert(text);
        return false;
    }

    // Steps over the string at mPos; decodes it into *out as Qt's reader does, when
    // given. False when it is cut or holds an escape Qt's reader refuses.
    bool readString(Name *out)
    {
        ++mPos; // the opening quote
        const char *begin = mPos;
        // The plain run first: most strings end in it.
        while (mPos < mEnd && *mPos != '"' && *mPos != '\\' && uchar(*mPos) < 0x80)
            ++mPos;
        if (mPos < mEnd && *mPos == '"') {
            if (out) {
                out->raw = begin;
                out->size = int(mPos - begin);
            }
            ++mPos;
            return true;
        }
        QString decoded(QLatin1String("")); // "" is a name; null means none
        const bool ok = readRest(begin, out ? &decoded : nullptr);
        if (out)
            out->decoded = decoded;
        return ok;
    }

    // The rest of a string that holds an escape or a byte outside ASCII, from mPos, with
    // begin where its text began.
    bool readRest(const char *begin, QString *out)
    {
        const char *run = begin;
        auto flushRun = [&] {
            if (out && mPos > run)
                out->append(QString::fromUtf8(run, int(mPos - run)));
        };
        while (mPos < mEnd) {
            const char c = *mPos;
            if (c == '"') {
                flushRun();
                ++mPos;
                return true;
            }
            if (c != '\\') {
                ++mPos;
                continue;
            }
            flushRun();
            if (mEnd - mPos < 2)
                return false;
            const char e = mPos[1];
            mPos += 2;
            QChar decoded;
            switch (e) {
            case '"':
                decoded = QLatin1Char('"');
                break;
            case '\\':
                decoded = QLatin1Char('\\');
                break;
            case '/':
                decoded = QLatin1Char('/');
                break;
            case 'b':
                decoded = QLatin1Char('\b');
                break;
            case 'f':
                decoded = QLatin1Char('\f');
                break;
            case 'n':
                decoded = QLatin1Char('\n');
                break;
            case 'r':
                decoded = QLatin1Char('\r');
                break;
            case 't':
                decoded = QLatin1Char('\t');
                break;
            case 'u': {
                if (mEnd - mPos < 4)
                    return false;
                int unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int h = hexValue(mPos[i]);
                    if (h < 0)
                        return false;
                    unit = unit * 16 + h;
                }
                mPos += 4;
                // Qt keeps the UTF-16 unit as it stands, a lone surrogate too.
                decoded = QChar(ushort(unit));
                break;
            }
            default:
                // Qt's reader takes any other ASCII character escaped as itself.
                if (uchar(e) >= 0x80)
                    return false;
                decoded = QLatin1Char(e);
                break;
            }
            if (out)
                out->append(decoded);
            run = mPos;
        }
        return false;
    }

    const char *mBegin;
    const char *mPos;
    const char *mEnd;
    QVarLengthArray<Level, 8> mOpen;
    QVarLengthArray<Name, 16> mNames;
};

} // namespace

namespace JsonText {

QString repeatedName(const QByteArray &utf8, int *offset)
{
    return NameScanner(utf8).run(offset);
}

QJsonDocument read(const QByteArray &utf8, QString *error)
{
    int offset = 0;
    const QString name = repeatedName(utf8, &offset);
    if (!name.isNull()) {
        if (error)
            *error = QStringLiteral("the name \"%1\" appears twice in one object (offset %2)")
                         .arg(name)
                         .arg(offset);
        return QJsonDocument();
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &parseError);
    if (error)
        *error = parseError.error == QJsonParseError::NoError
                     ? QString()
                     : QStringLiteral("%1 (offset %2)").arg(parseError.errorString()).arg(parseError.offset);
    return document;
}

QJsonDocument read(const QString &text, QString *error)
{
    return read(text.toUtf8(), error);
}

} // namespace JsonText
