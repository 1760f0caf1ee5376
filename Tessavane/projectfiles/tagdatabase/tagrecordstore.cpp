#include "tagrecordstore.h"

void TagRecordStore::sharePresent(QString &text)
{
    if (text.isEmpty()) {
        if (!text.isNull())
            text = QString();
        return;
    }
    const auto found = m_texts.constFind(text);
    if (found == m_texts.constEnd())
        m_texts.insert(text);
    else if (found->constData() != text.constData())
        text = *found;
}

// Names and descriptions are mostly unique: sharing them would only add to the pool.
// The channel name is the channel record's own string already.
void TagRecordStore::shareTexts(pEtiketDef_t &tag)
{
    for (QString *text :
         {&tag.DeviceAddress, &tag.VariableAddress, &tag.Macro, &tag.Keywords, &tag.UnitName, &tag.Equipment,
          &tag.Measuredentity, &tag.Location, &tag.SpareText1, &tag.SpareText2})
        share(*text);
}
