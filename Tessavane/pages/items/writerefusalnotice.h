#pragma once

#include "widgets/kit/statusmesagedialog.h"

#include <QObject>
#include <QPointer>

class Comm;

// Tells the operator of a write the server did not confirm in time (neither
// acknowledged nor read back from the tag). The notice does not block the
// pages and closes itself; a later one replaces the text of one still shown.
class WriteRefusalNotice : public QObject
{
    Q_OBJECT
public:
    static constexpr int AutoCloseSeconds = 15;

    explicit WriteRefusalNotice(Comm *comm, QObject *parent = nullptr);

    // The text shown for a write to the tag.
    static QString text(int tagId);
    StatusMesageDialog *shownDialog() const { return m_dialog; }

public slots:
    void onWriteUnconfirmed(int tagId);

private:
    QPointer<StatusMesageDialog> m_dialog;
};
