// Answering the dialogs and menus the actions open.

#include "soak.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

// The exit question is answered Cancel: Exit would end the run. So is the
// offer of a newer client (a server announcing a newer version), whose Ok
// ends the program to fetch it.
bool Soak::newerClientOffer(const QWidget *window)
{
    const auto *box = qobject_cast<const QMessageBox *>(window);
    return box && box->text().contains(QLatin1String("newer client version"));
}

bool Soak::answerExitQuestion(QWidget *dialog)
{
    const bool newer = newerClientOffer(dialog);
    if (!newer && !exitQuestion(dialog))
        return false;
    record(newer ? QStringLiteral("newer client offer: Cancel") : QStringLiteral("exit question: Cancel"));
    QPointer<QDialog> target = static_cast<QDialog *>(dialog);
    later([target] {
        if (target)
            target->reject();
    });
    return true;
}

// Modal dialogs and popup menus: kept open a while (faults may strike
// meanwhile), then answered as an operator would.
void Soak::handleModal(QWidget *modal, qint64 now)
{
    if (modal != m_modal) {
        m_modal = modal;
        m_modalSince = now;
        m_modalHoldMs = chance(0.3) ? between(1000, 8000) : between(100, 900);
        // Whether the project changes under it, and when, drawn now: the
        // steps that hold it open draw nothing.
        m_modalFaultAt = chance(0.35) ? now + between(0, m_modalHoldMs) : -1;
        m_modalFault = pick(4);
        m_modalTries = 0;
        // Opened by a touch on a page item: it belongs to that page.
        m_modalPage = m_touchedView;
        m_modalFromPage = !m_modalPage.isNull();
        m_orphanSince = -1;
        record(QStringLiteral("sees %1 \"%2\"").arg(modal->metaObject()->className(), modal->windowTitle()));
        const bool valueDialog = modal->inherits("StatusMesageDialog") &&
                                 modal->findChild<QDoubleSpinBox *>() &&
                                 !modal->findChild<QDoubleSpinBox *>()->isHidden();
        // A value dialog the rights change under: the re-login comes while it is open.
        if (valueDialog && m_pendingGrant.dueAt >= 0) {
            m_modalHoldMs = qMax(m_modalHoldMs, 6000);
            m_pendingGrant.dueAt = now + between(300, 1500);
            m_modalFaultAt = -1;
        }
        // A page item's warning up when the operator logs out: left unanswered past the log out.
        if (std::exchange(m_modalOverLogOut, false)) {
            m_modalHoldMs = qMax(m_modalHoldMs, 8000);
            m_modalFaultAt = -1;
        }
        // A value typed while the link blips: the blip comes while the dialog is open.
        if (valueDialog && std::exchange(m_blipWish, false)) {
            m_modalHoldMs = qMax(m_modalHoldMs, 3000);
            m_modalFaultAt = -1;
            startBlip(now);
        }
        noteWriteWarning(modal);
        noteExportMessage(modal);
        // Opened by a pressed button: what it stands on goes soon.
        if (std::exchange(m_goWhileOpen, false) && !inQuietSpell()) {
            m_modalHoldMs = qMax(m_modalHoldMs, 1500);
            m_goSoon = true;
        }
        return;
    }
    if (now - m_modalSince < m_modalHoldMs) {
        const bool due = m_modalFaultAt >= 0 && now >= m_modalFaultAt;
        if ((std::exchange(m_goSoon, false) || due) && !inQuietSpell() && !turnedAwayBlipPending()) {
            // The classic: the project changes under an open dialog.
            m_modalFaultAt = -1;
            const int f = m_modalFault;
            if (f == 2) {
                m_faultUntil = now + 6000;
                silenceServer(3);
            } else {
                sim(f == 0   ? QStringLiteral("bump-version")
                    : f == 1 ? QStringLiteral("drop")
                             : QStringLiteral("switch-project"));
            }
            m_projectSwitches += f == 3 ? 1 : 0;
        }
        return;
    }
    ++m_modalTries;
    QPointer<QWidget> target = modal;
    if (auto *menu = qobject_cast<QMenu *>(modal)) {
        answerMenu(menu);
    } else if (m_modalTries > 4) {
        record(QStringLiteral("closes %1 by force").arg(modal->metaObject()->className()));
        later([target] {
            if (auto *dialog = qobject_cast<QDialog *>(target.data()))
                dialog->reject();
            else if (target)
                target->close();
        });
    } else {
        answerDialog(modal);
    }
    if (now - m_modalSince > 60000)
        fail(QStringLiteral("a %1 stayed open for a minute").arg(modal->metaObject()->className()));
}

void Soak::answerMenu(QMenu *menu)
{
    QList<QAction *> choices;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled())
            continue;
        // Exit ends the run; language changes only write a setting.
        if (a->objectName() == QLatin1String("actionExit") || a->text().contains(QLatin1String("Exit")))
            continue;
        choices << a;
    }
    QPointer<QMenu> target = menu;
    const QString wish = std::exchange(m_menuWish, QString());
    const bool onlyWish = std::exchange(m_onlyWish, false);
    bool found = false;
    for (QAction *a : choices) {
        if (!wish.isEmpty() && a->text() == wish) {
            choices = {a};
            found = true;
            break;
        }
    }
    if (onlyWish && !found) {
        choices.clear();
        m_writeWish = false;
    }
    if (choices.isEmpty() || (wish.isEmpty() && chance(0.2))) {
        record(QStringLiteral("menu closed"));
        later([target] {
            if (target)
                QTest::keyClick(target, Qt::Key_Escape);
        });
        return;
    }
    QAction *chosen = choices.at(pick(choices.size()));
    // An entry with a submenu (Language, Scale To ..) opens it: its entries are answered as a menu.
    const bool submenu = chosen->menu() != nullptr;
    record(QStringLiteral("menu entry \"%1\"%2").arg(chosen->text(), submenu ? " (its submenu)" : ""));
    // What the entry opens belongs to the menu's page.
    if (m_modalFromPage) {
        m_touchedView = m_modalPage;
        m_opener = m_modalPage;
    }
    later([target, chosen, submenu] {
        if (!target || !target->actions().contains(chosen))
            return;
        target->setActiveAction(chosen);
        QTest::keyClick(target, submenu ? Qt::Key_Right : Qt::Key_Return);
    });
}

namespace {

bool okEnabled(const QWidget *dialog)
{
    const auto buttons = dialog->findChildren<QPushButton *>();
    return std::any_of(buttons.begin(), buttons.end(), [](const QPushButton *b) {
        return b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')) == QLatin1String("OK");
    });
}

} // namespace

void Soak::answerDialog(QWidget *dialog)
{
    const bool writeWish = std::exchange(m_writeWish, false);
    if (answerExitQuestion(dialog))
        return;
    // A file dialog (an export): a file in the run's folder, or cancelled.
    if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
        QPointer<QFileDialog> target = files;
        const bool save = chance(0.8);
        const QString path = m_home + QStringLiteral("/exports/export-%1").arg(++m_exports);
        // Named within the run's folder, which differs from run to run.
        record(save ? QStringLiteral("file dialog: exports/export-%1").arg(m_exports)
                    : QStringLiteral("file dialog: cancel"));
        QDir().mkpath(m_home + QStringLiteral("/exports"));
        const bool leaveInExport = std::exchange(m_leaveInExport, false) && save;
        const int how = pick(4);
        if (leaveInExport)
            record(QStringLiteral("leaves the Reports tab during the export"));
        const ArmedExport armed = std::exchange(m_armedExport, ArmedExport());
        // Now and then the operator cancels the export's progress window.
        const bool cancel = save && armed.armed && chance(0.15);
        later([this, target, save, path, leaveInExport, how, armed, cancel] {
            // Closed meanwhile (a teardown ends it): nothing left to answer.
            if (!target || !target->isVisible())
                return;
            if (!save) {
                target->reject();
                return;
            }
            // Typed into the name line as an operator would: selectFile()
            // leaves a focused line as it is, and the dialog then only
            // opens the folder.
            if (auto *name = target->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            else
                target->selectFile(path);
            // The name as the dialog gives it: typed without an extension,
            // it gets the chosen type's.
            const QString chosen = target->selectedFiles().value(0, path);
            exportFileChosen(armed, target, chosen, leaveInExport, cancel);
            if (leaveInExport)
                later([this, how] { leave(how, true); });
            static_cast<QDialog *>(target.data())->accept(); // as the Save button does
        });
        return;
    }
    // A value to write, typed into the value box as an operator types it, over
    // what it shows. A quiet spell's write is one the item takes (its limits
    // are narrower than the input's range): from zero to the present value,
    // else the present value itself. Otherwise within the input's range, now
    // and then with a digit group or a letter the box must not take.
    bool typed = false;
    double typedValue = 0;
    if (auto *spin = dialog->findChild<QDoubleSpinBox *>()) {
        if (spin->isVisible()) {
            const double present = spin->value();
            const int draw = between(0, 1000);
            const int decimals = between(0, spin->decimals());
            QLocale numbers = spin->locale();
            numbers.setNumberOptions(QLocale::OmitGroupSeparator);
            const auto typeIn = [&](double value, const QString &extra) {
                const QString text = numbers.toString(value, 'f', decimals) + extra;
                spin->selectAll();
                QTest::keyClicks(spin, text);
                typedValue = numbers.toDouble(numbers.toString(value, 'f', decimals));
                typed = extra.isEmpty();
                record(QStringLiteral("types \"%1\"").arg(text));
            };
            if (writeWish) {
                typeIn(present * draw / 1000.0, QString());
                if (!okEnabled(dialog))
                    typeIn(present, QString());
            } else {
                const double value = spin->minimum() + (spin->maximum() - spin->minimum()) * draw / 1000.0;
                const int wrong = pick(10);
                typeIn(qBound(-1e6, value, 1e6), wrong == 0 ? QStringLiteral("x")
                                                 : wrong == 1
                                                     ? QString(numbers.groupSeparator()) + QStringLiteral("5")
                                                     : QString());
            }
        }
    }
    // An empty message keeps the acknowledge dialog's OK disabled.
    if (dialog->inherits("AckAlarmDialog")) {
        for (QLineEdit *line : dialog->findChildren<QLineEdit *>()) {
            if (line->isVisible() && line->text().isEmpty() && chance(0.8))
                line->setText(QStringLiteral("soak"));
        }
    }
    // The profile list: double-click a profile to log in with it.
    if (auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"))) {
        if (list->model() && list->model()->rowCount() > 0 && chance(0.6)) {
            const QModelIndex index = list->model()->index(pick(list->model()->rowCount()), 0);
            record(QStringLiteral("profile \"%1\"").arg(index.data().toString()));
            QPointer<QWidget> viewport = list->viewport();
            const QPoint at = list->visualRect(index).center();
            later([viewport, at] {
                if (viewport)
                    click(viewport, at, true);
            });
            return;
        }
    }
    QList<QAbstractButton *> buttons;
    for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || !b->isEnabled() || !qobject_cast<QPushButton *>(b))
            continue;
        // Dialogs that add and edit lists get answered, not grown.
        const QString name = b->objectName();
        if (name.contains(QLatin1String("new"), Qt::CaseInsensitive) ||
            name.contains(QLatin1String("add"), Qt::CaseInsensitive))
            continue;
        buttons << b;
    }
    QPointer<QWidget> target = dialog;
    if (buttons.isEmpty()) {
        record(QStringLiteral("dialog: Escape"));
        later([target] {
            if (target)
                QTest::keyClick(target, Qt::Key_Escape);
        });
        return;
    }
    QPointer<QAbstractButton> button = buttons.at(pick(buttons.size()));
    // A quiet spell's value dialog: OK, so the write goes out.
    if (writeWish && dialog->findChild<QDoubleSpinBox *>()) {
        for (QAbstractButton *b : qAsConst(buttons)) {
            if (b->text().remove(QLatin1Char('&')) == QLatin1String("OK"))
                button = b;
        }
    }
    record(QStringLiteral("dialog button \"%1\" (%2)").arg(button->text(), button->objectName()));
    // OK in a page item's value dialog: what it holds then must go out, or the client say why not.
    QPointer<QDoubleSpinBox> value;
    if (dialog->inherits("StatusMesageDialog") &&
        button->text().remove(QLatin1Char('&')) == QLatin1String("OK"))
        value = dialog->findChild<QDoubleSpinBox *>();
    QPointer<QDialog> box = qobject_cast<QDialog *>(dialog);
    later([this, button, value, box, typed, typedValue] {
        if (!button || !button->isVisible() || !button->isEnabled())
            return;
        if (value && value->isVisible()) {
            // What the operator typed is what was confirmed.
            const double confirmed = typed ? typedValue : value->value();
            noteValueConfirmed(confirmed);
            // Dropped unsaid: on a quiet link, or ("lost-in-blip") in a link blip.
            if (box && (planted(QLatin1String("unsent")) || (planted(QLatin1String("lost-in-blip")) &&
                                                             m_confirmedValue.watch == WriteWatch::Blip))) {
                box->reject();
                return;
            }
            if (planted(QLatin1String("wrong-value")))
                value->setValue(confirmed > 0 ? confirmed / 2 : confirmed + 1);
        }
        click(button);
    });
}
