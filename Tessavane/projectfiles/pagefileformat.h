#ifndef PAGEFILEFORMAT_H
#define PAGEFILEFORMAT_H

// The page file format as data: for every item kind one table of its elements
// (or attributes), the record field each fills, its text form and the value
// read when it is missing. The reader and the writer both walk these tables, so
// a field added or renamed here changes both at once. Internal to the page file
// reader and writer.

#include "projectfiles/numberrange.h"
#include "projectfiles/pagexmltree.h"
#include "projectfiles/scafiledata.h"

#include <QVarLengthArray>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

namespace PageFileFormat {

// Text form of a value in the file.
enum class Form
{
    Int,    // signed decimal
    UInt,   // read as a signed decimal, written unsigned (alignment flags)
    Bool,   // whole number, true when not 0; written 1 or 0
    Real,   // decimal; written with six significant digits
    Coord,  // decimal cut toward zero to a whole pixel; written as a whole number
    Text,   // element text
    Cdata,  // element text, written as a character-data section
    Colour, // colour name; written #rrggbb
    Int64,  // signed 64-bit decimal
    Id,     // unsigned 64-bit decimal
};

enum FieldFlag : unsigned
{
    NoFlags = 0,
    EmptyTakesFallback = 1, // an empty text reads like a missing element
    WriteOnly = 2,          // written but never read back into this field
};

// A field of the geometry record, reached through the item record's rootData.
struct OnRoot
{
    std::variant<int RootScadaData::*, bool RootScadaData::*, quint64 RootScadaData::*,
                 QString RootScadaData::*>
        member;
};

template <class Rec>
using Member = std::variant<int Rec::*, bool Rec::*, float Rec::*, double Rec::*, QString Rec::*,
                            QColor Rec::*, qint64 Rec::*, quint64 Rec::*, OnRoot>;

// The values a number can take where it is used. A number outside is moved
// to the nearer end; a number that is no number (NaN) reads as the fallback.
// Without its own range a real number still stays finite.
struct Range
{
    double lo = -1e15;
    double hi = 1e15;
};

// Bounds shared by the tables and the reader's own number fields: NumberRange's.
namespace Bounds = NumberRange::Bounds;

template <class Rec>
struct Field
{
    const char *name;
    Form form;
    Member<Rec> member;
    const char *fallback; // read when missing; null: the field keeps its value
    unsigned flags = NoFlags;
    Range range = {};
};

// ---- conversions ----------------------------------------------------------

// Cuts a decimal toward zero; values outside the int range read as 0, like any
// number that does not convert.
inline int cutToInt(double value)
{
    if (!std::isfinite(value) || value <= double(std::numeric_limits<int>::min()) - 1.0 ||
        value >= double(std::numeric_limits<int>::max()) + 1.0)
        return 0;
    return int(value);
}

// Texts are converted where the tree keeps them; only a text field makes a
// string of its own.
inline void convert(const QStringRef &text, Form form, int &out)
{
    out = form == Form::Coord ? cutToInt(text.toFloat()) : text.toInt();
}
inline void convert(const QStringRef &text, Form, bool &out)
{
    out = text.toInt() != 0;
}
inline void convert(const QStringRef &text, Form, float &out)
{
    out = text.toFloat();
}
inline void convert(const QStringRef &text, Form, double &out)
{
    out = text.toDouble();
}
inline void convert(const QStringRef &text, Form, QString &out)
{
    out = text.toString();
}
inline void convert(const QStringRef &text, Form, QColor &out)
{
    out = QColor(text.toString());
}
inline void convert(const QStringRef &text, Form, qint64 &out)
{
    out = text.toLongLong();
}
inline void convert(const QStringRef &text, Form, quint64 &out)
{
    out = text.toULongLong();
}

inline QString realText(double value)
{
    return QString::number(value, 'g', 6);
}

inline QString format(int value, Form form)
{
    return form == Form::UInt ? QString::number(uint(value)) : QString::number(value);
}
inline QString format(bool value, Form)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}
inline QString format(float value, Form)
{
    return realText(double(value));
}
inline QString format(double value, Form)
{
    return realText(value);
}
inline QString format(const QString &value, Form)
{
    return value;
}
inline QString format(const QColor &value, Form)
{
    return value.name(QColor::HexRgb);
}
inline QString format(qint64 value, Form)
{
    return QString::number(value);
}
inline QString format(quint64 value, Form)
{
    return QString::number(value);
}

// Moves a number into its range; NaN becomes `fallback` (itself moved into
// the range).
template <class T>
T bounded(T value, const Range &range, T fallback = T())
{
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(value))
            value = std::isnan(fallback) ? T(0) : fallback;
        return T(std::clamp(double(value), range.lo, range.hi));
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 4) {
        // Ranges of whole-number fields hold whole numbers. 64-bit fields
        // (ids, rights masks) are taken whole.
        const double v = std::clamp(double(value), range.lo, range.hi);
        return v == double(value) ? value : T(v);
    } else {
        return value;
    }
}

template <class Rec, class T>
void assignBounded(T &target, const Field<Rec> &field, const QStringRef &text)
{
    convert(text, field.form, target);
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        // Only a number that is no number takes the fallback.
        T fallback{};
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isnan(target) && field.fallback) {
                const QString fallbackText = QString::fromLatin1(field.fallback);
                convert(QStringRef(&fallbackText), field.form, fallback);
            }
        }
        target = bounded(target, field.range, fallback);
    }
}

// Records written without a geometry record are written as a blank one.
inline const RootScadaData &rootOf(const RootScadaData *root)
{
    static const RootScadaData blank{};
    return root ? *root : blank;
}

template <class Rec, class = void>
struct HasRoot : std::false_type
{};
template <class Rec>
struct HasRoot<Rec, std::void_t<decltype(std::declval<Rec &>().rootData)>> : std::true_type
{};

template <class Rec>
void assign(Rec &rec, const Field<Rec> &field, const QStringRef &text)
{
    std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), OnRoot>) {
                if constexpr (HasRoot<Rec>::value) {
                    if (rec.rootData)
                        std::visit([&](auto m) { assignBounded(rec.rootData->*m, field, text); },
                                   member.member);
                }
            } else {
                assignBounded(rec.*member, field, text);
            }
        },
        field.member);
}

// The field's value when its element or attribute is missing.
template <class Rec>
void assignFallback(Rec &rec, const Field<Rec> &field)
{
    const QString text = QString::fromLatin1(field.fallback);
    assign(rec, field, QStringRef(&text));
}

template <class Rec>
QString valueText(const Rec &rec, const Field<Rec> &field)
{
    return std::visit(
        [&](auto member) -> QString {
            if constexpr (std::is_same_v<decltype(member), OnRoot>) {
                if constexpr (HasRoot<Rec>::value)
                    return std::visit([&](auto m) { return format(rootOf(rec.rootData).*m, field.form); },
                                      member.member);
                else
                    return QString();
            } else {
                return format(rec.*member, field.form);
            }
        },
        field.member);
}

// ---- element access -------------------------------------------------------

// The child elements of one element, so that each look-up by name walks a
// short list. Only the first element of a name counts.
class ChildElements
{
public:
    ChildElements() = default;
    explicit ChildElements(const PageXmlElement &parent)
    {
        for (PageXmlElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            m_elements.append(e);
        m_namesUnique = PageXmlElement::namesUnique(m_elements.constData(), m_elements.size());
    }
    // The first child element of the name. The readers ask for the fields in
    // the order the writer writes them: while no name comes twice, the search
    // starts after the last one found, and so mostly ends at once.
    PageXmlElement first(const char *name) const
    {
        const QLatin1String wanted(name);
        const int count = m_elements.size();
        const int start = m_namesUnique ? m_next : 0;
        for (int n = 0; n < count; ++n) {
            const int i = (start + n) % count;
            if (m_elements.at(i).tagName() == wanted) {
                m_next = i + 1;
                return m_elements.at(i);
            }
        }
        return PageXmlElement();
    }

private:
    QVarLengthArray<PageXmlElement, 32> m_elements;
    bool m_namesUnique = false;
    mutable int m_next = 0;
};

template <class Rec, size_t N>
void readElements(Rec &rec, const Field<Rec> (&table)[N], const ChildElements &children)
{
    for (const Field<Rec> &field : table) {
        if (field.flags & WriteOnly)
            continue;
        const PageXmlElement element = children.first(field.name);
        const QStringRef text = element.textView();
        if (element.isNull() || (text.isEmpty() && (field.flags & EmptyTakesFallback))) {
            if (field.fallback)
                assignFallback(rec, field);
            continue;
        }
        assign(rec, field, text);
    }
}

// Attributes: the fallback applies when the attribute or its element is missing.
template <class Rec, size_t N>
void readAttributes(Rec &rec, const Field<Rec> (&table)[N], const PageXmlElement &element)
{
    for (const Field<Rec> &field : table) {
        QStringRef value;
        if (element.attributeView(QLatin1String(field.name), &value))
            assign(rec, field, value);
        else if (field.fallback)
            assignFallback(rec, field);
    }
}

template <class Rec, size_t N>
void writeElements(QXmlStreamWriter &xml, const Rec &rec, const Field<Rec> (&table)[N])
{
    for (const Field<Rec> &field : table) {
        const QString name = QString::fromLatin1(field.name);
        if (field.form == Form::Cdata) {
            xml.writeStartElement(name);
            xml.writeCDATA(valueText(rec, field)); // splits any "]]>" over two sections
            xml.writeEndElement();
        } else {
            xml.writeTextElement(name, valueText(rec, field));
        }
    }
}

template <class Rec, size_t N>
void writeAttributes(QXmlStreamWriter &xml, const Rec &rec, const Field<Rec> (&table)[N])
{
    for (const Field<Rec> &field : table)
        xml.writeAttribute(QString::fromLatin1(field.name), valueText(rec, field));
}

// ---- the tables -----------------------------------------------------------

namespace B = Bounds;

// Attributes of "Geometry", shared by every kind but the text item.
inline const Field<RootScadaData> kGeometry[] = {
    {"X", Form::Coord, &RootScadaData::X, "0", NoFlags, {-B::Position, B::Position}},
    {"Y", Form::Coord, &RootScadaData::Y, "0", NoFlags, {-B::Position, B::Position}},
    {"W", Form::Int, &RootScadaData::W, "0", NoFlags, {0, B::Extent}},
    {"H", Form::Int, &RootScadaData::H, "0", NoFlags, {0, B::Extent}},
    {"Rot", Form::Int, &RootScadaData::Rot, "0", NoFlags, {-B::Angle, B::Angle}},
    {"ZVAL", Form::Int, &RootScadaData::ZVAL, "0", NoFlags, {-B::Layer, B::Layer}},
    {"GZVAL", Form::Int, &RootScadaData::GZVAL, "0", NoFlags, {-B::Layer, B::Layer}},
    {"HFlip", Form::Bool, &RootScadaData::HFlip, "0"},
    {"VFlip", Form::Bool, &RootScadaData::VFlip, "0"},
};

// Attributes of "Properties" for the kinds without their own (written in this order).
inline const Field<RootScadaData> kProperties[] = {
    {"Name", Form::Text, &RootScadaData::Name, ""},
    {"GroupId", Form::Id, &RootScadaData::GroupId, "0"},
    {"LayerId", Form::Id, &RootScadaData::LayerId, "0"},
};

using SO = ScadaObjectLoadData_t;

inline const Field<SO> kObjectProperties[] = {
    {"Name", Form::Text, OnRoot{&RootScadaData::Name}, ""},
    {"Uid", Form::Int, &SO::Uid, "0"},
    {"Type", Form::Int, &SO::Type, "0"},
    {"GroupId", Form::Id, OnRoot{&RootScadaData::GroupId}, "0"},
    {"LayerId", Form::Id, OnRoot{&RootScadaData::LayerId}, "0"},
};

// Attributes of the one "TagIDs" element of a process object.
inline const Field<SO> kObjectTagIds[] = {
    {"tagID_image", Form::Int, &SO::tagID_image, "-1"},
    {"tagID_label", Form::Int, &SO::tagID_label, "-1"},
    {"tagID_width", Form::Int, &SO::tagID_width, "-1"},
    {"tagID_height", Form::Int, &SO::tagID_height, "-1"},
    {"tagID_posx", Form::Int, &SO::tagID_posx, "-1"},
    {"tagID_posy", Form::Int, &SO::tagID_posy, "-1"},
    {"tagID_rotAng", Form::Int, &SO::tagID_rotAng, "-1"},
    {"tagID_txtColor", Form::Int, &SO::tagID_txtColor, "-1"},
    {"tagID_maskColor", Form::Int, &SO::tagID_maskColor, "-1"},
    {"tagID_maskOpac", Form::Int, &SO::tagID_maskOpac, "-1"},
    {"tagID_eventTarget", Form::Int, &SO::tagID_eventTarget, "-1"},
    {"tagID_cusProp1", Form::Int, &SO::tagID_cusProp1, "-1"},
    {"tagID_cusProp2", Form::Int, &SO::tagID_cusProp2, "-1"},
    {"tagID_cusProp3", Form::Int, &SO::tagID_cusProp3, "-1"},
    {"tagID_cusProp4", Form::Int, &SO::tagID_cusProp4, "-1"},
    {"tagID_cusProp5", Form::Int, &SO::tagID_cusProp5, "-1"},
    {"tagID_cusProp6", Form::Int, &SO::tagID_cusProp6, "-1"},
    {"tagID_cusProp7", Form::Int, &SO::tagID_cusProp7, "-1"},
};

// Between "TagIDs" and "componentUid" (which carry their own handling).
inline const Field<SO> kObjectFields[] = {
    {"MacroText", Form::Cdata, &SO::MacroText, ""},
    {"Tooltip", Form::Cdata, &SO::Tooltip, ""},
    {"weblinkActive", Form::Bool, &SO::weblinkActive, "0"},
    {"weblink", Form::Cdata, &SO::weblink, ""},
    {"limitsActive", Form::Bool, &SO::limitsActive, "0"},
    {"lowLimit", Form::Real, &SO::lowLimit, "0"},
    {"highLimit", Form::Real, &SO::highLimit, "100"},
    {"lofx", Form::Int, &SO::lofx, "0", NoFlags, {-B::Offset, B::Offset}},
    {"lofy", Form::Int, &SO::lofy, "0", NoFlags, {-B::Offset, B::Offset}},
    // Replaces the constructor's label format and style even when missing.
    {"labelStyleSheet", Form::Cdata, &SO::labelStyleSheet, ""},
    {"labelText", Form::Cdata, &SO::labelText, ""},
    {"eventAction", Form::Int, &SO::eventAction, "0"},
    {"eventType", Form::Int, &SO::eventType, "0"},
    {"userConst1", Form::Int, &SO::userConst1, "0"},
    {"userConst2", Form::Int, &SO::userConst2, "0"},
    {"showChildAlarms", Form::Bool, &SO::showChildAlarms, "1"},
};

using TX = TextItemLoadData_t;

// The text item keeps its geometry in elements of its own. "Width" and "Height"
// have no fallback: when missing they are measured from the text.
inline const Field<TX> kTextFields[] = {
    {"ItemText", Form::Cdata, &TX::ItemText, ""},
    {"TextColor", Form::Text, &TX::TextColor, "#000000", EmptyTakesFallback},
    {"BgColor", Form::Text, &TX::BgColor, "#FFFFFF", EmptyTakesFallback},
    {"TextPixelSize", Form::Int, &TX::TextPixelSize, "0", NoFlags, {-1, B::FontPixels}},
    // Read only as the fallback for a pixel size of 0 or -1.
    {"TextSize", Form::Int, &TX::TextPixelSize, nullptr, WriteOnly},
    {"Alignment", Form::UInt, &TX::Alignment, "0"},
    {"ZVal", Form::Int, OnRoot{&RootScadaData::ZVAL}, "0", NoFlags, {-B::Layer, B::Layer}},
    {"GZVal", Form::Int, OnRoot{&RootScadaData::GZVAL}, "0", NoFlags, {-B::Layer, B::Layer}},
    {"DrawPaper", Form::Bool, &TX::DrawPaper, "0"},
    {"IsItalic", Form::Bool, &TX::IsItalic, "0"},
    {"IsUnderlined", Form::Bool, &TX::IsUnderlined, "0"},
    {"Family", Form::Text, &TX::Family, "Arial"},
    {"IsBold", Form::Bool, &TX::IsBold, "0"},
    {"SvgElement", Form::Text, &TX::SvgElement, ""},
    {"Width", Form::Int, OnRoot{&RootScadaData::W}, nullptr, NoFlags, {0, B::Extent}},
    {"Height", Form::Int, OnRoot{&RootScadaData::H}, nullptr, NoFlags, {0, B::Extent}},
    {"Rot", Form::Int, OnRoot{&RootScadaData::Rot}, "0", NoFlags, {-B::Angle, B::Angle}},
    {"ItemPosX", Form::Coord, OnRoot{&RootScadaData::X}, "0", NoFlags, {-B::Position, B::Position}},
    {"ItemPosY", Form::Coord, OnRoot{&RootScadaData::Y}, "0", NoFlags, {-B::Position, B::Position}},
};

inline const Field<TX> kTextProperties[] = {
    {"Name", Form::Text, OnRoot{&RootScadaData::Name}, ""},
    {"LayerId", Form::Id, OnRoot{&RootScadaData::LayerId}, "0"},
    {"GroupId", Form::Id, OnRoot{&RootScadaData::GroupId}, "0"},
};

using CH = RealTimeChartItemLoadData_t;

// After "TagIDs" (the chart lines).
inline const Field<CH> kChartFields[] = {
    {"BgColor", Form::Text, &CH::BgColor, "#FFF"},
    {"TxtColor", Form::Text, &CH::TxtColor, "#000"},
    {"PaColor", Form::Text, &CH::PaColor, "#F9F3F7"},
    {"ShowLegend", Form::Bool, &CH::ShowLegend, "1"},
    {"FollowLastVal", Form::Bool, &CH::FollowLastVal, "1"},
    {"ShowDescription", Form::Bool, &CH::ShowDescription, "0"},
    {"RescaleValAxis", Form::Bool, &CH::RescaleValAxis, "1"},
    {"ShowLastSeconds", Form::Int, &CH::ShowLastSeconds, "300", NoFlags, {0, B::Seconds}},
    {"UpperLimit", Form::Int, &CH::UpperLimit, "0"},
    {"LowerLimit", Form::Int, &CH::LowerLimit, "0"},
    {"ChartViewType", Form::Int, &CH::ChartViewType, "0"},
    {"ChartType", Form::Int, &CH::ChartType, "0"},
    {"ChartTitle", Form::Text, &CH::ChartTitle, ""},
    {"IsAnimated", Form::Bool, &CH::IsAnimated, "1"},
    {"LegendAlignment", Form::UInt, &CH::LegendAlignment, "2"},
    {"ChartOrientation", Form::Int, &CH::ChartOrientation, "0"},
    {"LegendFontSize", Form::Int, &CH::LegendFontSize, "11", NoFlags, {1, B::ChartFontPixels}},
    {"AxisFontSize", Form::Int, &CH::AxisFontSize, "11", NoFlags, {1, B::ChartFontPixels}},
};

using DQ = DbQueryTextItemLoadData_t;

inline const Field<DQ> kDbQueryFields[] = {
    {"bgColor", Form::Text, &DQ::bgColor, "#000"},
    {"txtColor", Form::Text, &DQ::txtColor, "#FFF"},
    {"labelText", Form::Text, &DQ::labelText, "Val is "},
    {"txtPixelSize", Form::Int, &DQ::txtPixelSize, "14", NoFlags, {1, B::FontPixels}},
    {"reportUnit", Form::Int, &DQ::reportUnit, "1"},
    {"reportType", Form::Int, &DQ::reportType, "0"},
    {"reportTag", Form::Int, &DQ::reportTag, "-1"},
    {"updateInterval", Form::Int, &DQ::updateInterval, "100", NoFlags, {1, B::Minutes}},
    {"timeFactor", Form::Int, &DQ::timeFactor, "100"},
    {"labelStyleSheet", Form::Text, &DQ::labelStyleSheet, "font: 12px \"Arial\";"},
    {"lofx", Form::Int, &DQ::lofx, "0", NoFlags, {-B::Offset, B::Offset}},
    {"lofy", Form::Int, &DQ::lofy, "0", NoFlags, {-B::Offset, B::Offset}},
};

using GA = GaugeItemLoadData_t;

inline const Field<GA> kGaugeFields[] = {
    {"Foreground", Form::Colour, &GA::Foreground, "#FFF"},
    {"LedColor", Form::Colour, &GA::LedColor, "#ffffff"},
    {"LedGlowColor", Form::Colour, &GA::LedGlowColor, "#0000ff"},
    {"Background1", Form::Colour, &GA::Background1, "#787878"},
    {"Background2", Form::Colour, &GA::Background2, "#040404"},
    {"GaugeStyle", Form::Int, &GA::GaugeStyle, "0"},
    {"ThresholdEnabled", Form::Bool, &GA::ThresholdEnabled, "1"},
    {"MaxValue", Form::Real, &GA::MaxValue, "100"},
    {"MinValue", Form::Real, &GA::MinValue, "0"},
    {"NumericIndicatorEnabled", Form::Bool, &GA::NumericIndicatorEnabled, "1"},
    {"Precision", Form::Int, &GA::Precision, "0", NoFlags, {0, B::Precision}},
    {"PrecisionNumeric", Form::Int, &GA::PrecisionNumeric, "1", NoFlags, {0, B::Precision}},
    {"Steps", Form::Int, &GA::Steps, "10", NoFlags, {1, B::Steps}},
    {"Threshold", Form::Real, &GA::Threshold, "70"},
    {"Units", Form::Text, &GA::Units, "Celsius"},
    {"Label", Form::Text, &GA::Label, "Temperature"},
    {"EndAngle", Form::Real, &GA::EndAngle, "-45", NoFlags, {-B::Angle, B::Angle}},
    {"StartAngle", Form::Real, &GA::StartAngle, "225", NoFlags, {-B::Angle, B::Angle}},
    {"TagId", Form::Int, &GA::TagId, "-1"},
    {"Tooltip", Form::Text, &GA::Tooltip, ""},
};

inline const Field<ImageItemLoadData_t> kImageFields[] = {
    {"ImageFile", Form::Text, &ImageItemLoadData_t::ImageFile, "placeholder_image.png"},
};

// No fallback: a missing link keeps the constructor's configured default link.
inline const Field<WebFrameItemLoadData_t> kWebFrameFields[] = {
    {"Weblink", Form::Text, &WebFrameItemLoadData_t::Weblink, nullptr},
};

using SC = SceneLoadData_t;

// "PageProperties" children besides "layerOrder", "pageGeometry" and "ScrollTags".
inline const Field<SC> kPageFields[] = {
    {"pageName", Form::Text, &SC::pageName, ""},
    {"fileName", Form::Text, &SC::fileName, ""},
    {"relativePath", Form::Text, &SC::relativePath, ""},
    {"pageID", Form::Int, &SC::pageID, "-1"},
    {"pageType", Form::Int, &SC::pageType, "0"},
    {"geoView", Form::Bool, &SC::geoView, "0"},
    {"geoData", Form::Text, &SC::geoData, ""},
    {"markerCategories", Form::Text, &SC::markerCategories, ""},
    {"geoCenterPos", Form::Text, &SC::geoCenterPos, "51.5,0,10"},
    {"customPageSize", Form::Bool, &SC::customPageSize, "0"},
    {"addScrollingText", Form::Bool, &SC::addScrollingText, "0"},
    {"scaleToWindow", Form::Int, &SC::scaleToWindow, "0"},
    {"pageBgImage", Form::Text, &SC::pageBgImage, ""},
    {"pageIcon", Form::Text, &SC::pageIcon, ""},
    {"pageAccessRights", Form::Int64, &SC::pageAccessRights, "0"},
    {"pageAccessRights2", Form::Int64, &SC::pageAccessRights2, "0"},
};

// "ItemType" texts, in the order the writer groups the items.
inline const char *const kTypeObject = "ScadaObject";
inline const char *const kTypeText = "TextItem";
inline const char *const kTypeSchedule = "ScheduleItem";
inline const char *const kTypeChart = "RTChartItem";
inline const char *const kTypeDbQuery = "DbqTextItem";
inline const char *const kTypeTable = "TableItem";
inline const char *const kTypeImage = "ImageItem";
inline const char *const kTypeGauge = "GaugeItem";
inline const char *const kTypeWebFrame = "WebFrameItem";

} // namespace PageFileFormat

#endif // PAGEFILEFORMAT_H
