#include "tagrecordstore.h"

QString TagRecordStore::shared(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const auto found = m_texts.constFind(text);
    if (found != m_texts.constEnd())
        return *found;
    m_texts.insert(text);
    return text;
}

// Names and descriptions are mostly unique: sharing them would only add to the pool.
void TagRecordStore::shareTexts(pEtiketDef_t &tag)
{
    for (QString *text :
         {&tag.KanalName, &tag.DeviceAddress, &tag.VariableAddress, &tag.Macro, &tag.Keywords, &tag.UnitName,
          &tag.Equipment, &tag.Measuredentity, &tag.Location, &tag.SpareText1, &tag.SpareText2})
        *text = shared(*text);
}
