/*
 * Builds and runs a modal dialog that shows a message or asks for a number, and ends in acceptance
 * or rejection. Options such as the closing time must be set before showDialog, which fills and
 * styles the widgets, makes the buttons and fades the window in. Changes to the input or its
 * limits lead to updateInputState, which decides whether OK is enabled and what the range label
 * says. A list of kept messages can be paged through, with m_shown as the place in it. The timer
 * and finished progress both end in closeAway, which fades the window out and then rejects.
 */
#include "widgets/kit/statusmesagedialog.h"

#include "ui_statusmesagedialog.h"
#include "widgets/kit/kitresources.h"

#include <cmath>

#include <QDialogButtonBox>
#include <QPropertyAnimation>
#include <QPushButton>

namespace {

// %1 takes a point size; the finished clause then goes into the %1 of each of the three styles
// below.
const char *const kFontClause = "font: 75 %1pt \"MS Shell Dlg 2\";";

const char *const kBoxStyle =
    "background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 rgba(227, 242, 253, 100), "
    "stop:1 rgba(204, 232, 253, 100));\n%1\n border: 1px solid rgba(35, 115, 152, 50) ;\n border-radius: "
    "4px;\n "
    "padding: 2px;";

const char *const kTitleStyle =
    "background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 rgba(4, 98, 138, 255), "
    "stop:1 rgba(6, 113, 161, 255));\nmin-height:40;\ncolor: rgb(255, 255, 255);\n%1";

const char *const kButtonStyle =
    "background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 rgba(4, 98, 138, 255), "
    "stop:1 rgba(6, 113, 161, 255));\ncolor: rgb(255, 255, 255);\n%1";

// Ties a standard button to its label and to the role that decides how a click ends the dialog.
struct ButtonDef
{
    QMessageBox::StandardButton button;
    // Only marked for translation here; tr() looks it up when the button is made, so it follows
    // the language in use then.
    const char *text;
    QDialogButtonBox::ButtonRole role;
};

// In ascending order of the button values: the order in which the buttons are laid out.
const ButtonDef kButtons[] = {
    {QMessageBox::Ok, QT_TRANSLATE_NOOP("StatusMesageDialog", "OK"), QDialogButtonBox::AcceptRole},
    {QMessageBox::Save, QT_TRANSLATE_NOOP("StatusMesageDialog", "Save"), QDialogButtonBox::AcceptRole},
    {QMessageBox::SaveAll, QT_TRANSLATE_NOOP("StatusMesageDialog", "Save All"), QDialogButtonBox::AcceptRole},
    {QMessageBox::Open, QT_TRANSLATE_NOOP("StatusMesageDialog", "Open"), QDialogButtonBox::AcceptRole},
    {QMessageBox::Yes, QT_TRANSLATE_NOOP("StatusMesageDialog", "&Yes"), QDialogButtonBox::YesRole},
    {QMessageBox::YesToAll, QT_TRANSLATE_NOOP("StatusMesageDialog", "Yes to &All"),
     QDialogButtonBox::YesRole},
    {QMessageBox::No, QT_TRANSLATE_NOOP("StatusMesageDialog", "&No"), QDialogButtonBox::NoRole},
    {QMessageBox::NoToAll, QT_TRANSLATE_NOOP("StatusMesageDialog", "N&o to All"), QDialogButtonBox::NoRole},
    {QMessageBox::Abort, QT_TRANSLATE_NOOP("StatusMesageDialog", "Abort"), QDialogButtonBox::RejectRole},
    {QMessageBox::Retry, QT_TRANSLATE_NOOP("StatusMesageDialog", "Retry"), QDialogButtonBox::AcceptRole},
    {QMessageBox::Ignore, QT_TRANSLATE_NOOP("StatusMesageDialog", "Ignore"), QDialogButtonBox::AcceptRole},
    {QMessageBox::Close, QT_TRANSLATE_NOOP("StatusMesageDialog", "Close"), QDialogButtonBox::RejectRole},
    {QMessageBox::Cancel, QT_TRANSLATE_NOOP("StatusMesageDialog", "Cancel"), QDialogButtonBox::RejectRole},
    {QMessageBox::Discard, QT_TRANSLATE_NOOP("StatusMesageDialog", "Discard"),
     QDialogButtonBox::DestructiveRole},
    {QMessageBox::Help, QT_TRANSLATE_NOOP("StatusMesageDialog", "Help"), QDialogButtonBox::HelpRole},
    {QMessageBox::Apply, QT_TRANSLATE_NOOP("StatusMesageDialog", "Apply"), QDialogButtonBox::ApplyRole},
    {QMessageBox::Reset, QT_TRANSLATE_NOOP("StatusMesageDialog", "Reset"), QDialogButtonBox::ResetRole},
    {QMessageBox::RestoreDefaults, QT_TRANSLATE_NOOP("StatusMesageDialog", "Restore Defaults"),
     QDialogButtonBox::ResetRole},
};

// A value outside the enum gives an empty path, and showDialog then leaves the icon label as it
// is.
QString iconResource(StatusDialogIcon icon)
{
    switch (icon) {
    case IconJobComplete:
        return QStringLiteral(":/images/jobcomplete.gif");
    case IconWarning:
        return QStringLiteral(":/images/warning.gif");
    case IconInformation:
        return QStringLiteral(":/images/info.gif");
    case IconExit:
        return QStringLiteral(":/images/exit.png");
    case IconWriteValue:
        return QStringLiteral(":/images/write-value.gif");
    }
    return QString();
}

} // namespace

StatusMesageDialog::StatusMesageDialog(StatusDialogType type, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::StatusMesageDialog)
    , m_type(type)
    , m_autoCloseTimer(new QTimer(this))
{
    initWidgetKitResources();
    ui->setupUi(this);
    // Message and title may come from the server: never interpret them as rich text.
    ui->label_info->setTextFormat(Qt::PlainText);
    ui->label_title->setTextFormat(Qt::PlainText);
    m_autoCloseTimer->setObjectName(QStringLiteral("autoCloseTimer"));
    m_autoCloseTimer->setSingleShot(true);
    connect(m_autoCloseTimer, &QTimer::timeout, this, &StatusMesageDialog::closeAway);
    setModal(true);
    // A window of its own (its own title band, no system frame), also with a parent.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint);
    ui->progressBar->setValue(0);
    ui->progressBar->hide();
    if (m_type == StatusMessage) {
        ui->doubleSpinBox_input->hide();
        ui->toolButton_clear->hide();
    }
    // The verdict depends on the typed text as well as on the value, so both kinds of change lead
    // to updateInputState. The on_..._clicked and on_..._valueChanged slots have no connect here:
    // setupUi joins them by their names, so renaming a slot or its widget breaks the link.
    connect(ui->doubleSpinBox_input, &ValueInputBox::typedTextChanged, this,
            &StatusMesageDialog::updateInputState);
}

StatusMesageDialog::~StatusMesageDialog()
{
    // The widgets belong to the dialog as children and go with it; the Ui object is a plain struct
    // without a parent and has to be deleted here.
    delete ui;
}

// Takes effect at the next showDialog, which uses it up. Zero or less means no closing by time.
void StatusMesageDialog::setTimered(int seconds)
{
    m_autoCloseSeconds = seconds;
}

void StatusMesageDialog::showDialog(const QString &message, const QString &title, StatusDialogIcon icon,
                                    QMessageBox::StandardButtons buttons)
{
    ui->progressBar->setValue(0);
    ui->label_info->setText(message);
    ui->label_title->setText(title);

    // The point size is a tenth of the input box's width in whole numbers: a width of 125 gives
    // 12pt.
    const QString fontClause = QString::fromLatin1(kFontClause).arg(ui->doubleSpinBox_input->width() / 10);
    const QString boxStyle = QString::fromLatin1(kBoxStyle).arg(fontClause);
    ui->label_info->setStyleSheet(boxStyle);
    ui->doubleSpinBox_input->setStyleSheet(boxStyle);
    ui->label_title->setStyleSheet(QString::fromLatin1(kTitleStyle).arg(fontClause));

    const QString gif = iconResource(icon);
    if (!gif.isEmpty()) {
        ui->label_gif->setGif(gif);
    }

    const QString buttonStyle = QString::fromLatin1(kButtonStyle).arg(fontClause);
    for (const ButtonDef &def : kButtons) {
        if (!(buttons & def.button)) {
            continue;
        }
        auto *button = new QPushButton(tr(def.text), this);
        // Kept so that updateInputState can switch it; the other buttons stay enabled whatever is
        // typed.
        if (def.button == QMessageBox::Ok) {
            m_okButton = button;
        }
        button->setMinimumWidth(110);
        button->setStyleSheet(buttonStyle);
        ui->butonLayout->addWidget(button);
        connect(button, &QPushButton::clicked, this, &StatusMesageDialog::handleButtonClicked);
        // handleButtonClicked finds a button's role by the list that holds it, so a button left
        // out of these lists would do nothing when clicked.
        m_roleButtons[def.role].append(button);
        m_allButtons.append(button);
    }

    // setLimits and setInitialValue may have run before the OK button existed, so its state is
    // settled now.
    if (m_type == StatusValueInput)
        updateInputState();
    if (m_autoCloseSeconds > 0) {
        m_autoCloseTimer->start(m_autoCloseSeconds * 1000);
    }
    // The time counts for one showing only; the next needs its own setTimered.
    m_autoCloseSeconds = -1;
    show();
    if (m_type == StatusValueInput) {
        // The present value stands selected: typed digits replace it rather
        // than join it ("42" over 75 must not become 4275, nor "5" over 7.5 57.5).
        ui->doubleSpinBox_input->setFocus(Qt::OtherFocusReason);
        ui->doubleSpinBox_input->selectAll();
    }
}

// The limits may come in either order: 100 and 0 give the range 0 to 100.
void StatusMesageDialog::setLimits(float minimum, float maximum)
{
    m_hasLimits = true;
    m_minimum = qMin<double>(minimum, maximum);
    m_maximum = qMax<double>(minimum, maximum);
    updateInputState();
}

void StatusMesageDialog::setInitialValue(float value)
{
    // No number (a tag without a value): an empty field, not a 0 that reads
    // as the tag's current value.
    if (std::isnan(value))
        ui->doubleSpinBox_input->clear();
    else
        ui->doubleSpinBox_input->setValue(
            value); // as it is, also outside the limits: the operator sees it refused
    updateInputState();
}

// The text must be present and valid before the value is compared. Both limits are included: with
// 0 to 100, 100 passes and 100.5 does not.
bool StatusMesageDialog::inputAcceptable() const
{
    // A copy, because validate takes the text and position by reference and may change them.
    QString text = ui->doubleSpinBox_input->cleanText();
    int position = 0;
    if (text.isEmpty() || ui->doubleSpinBox_input->validate(text, position) != QValidator::Acceptable)
        return false;
    const double v = ui->doubleSpinBox_input->value();
    return !m_hasLimits || (v >= m_minimum && v <= m_maximum);
}

// Gives the label's text even while the label is hidden, as it can be when no limits are set.
QString StatusMesageDialog::rangeText() const
{
    return ui->label_range->text();
}

// Picks one notice by rank: a group separator in the text comes first, then a value out of range,
// then the plain range. With limits 0 to 100, typing 150 turns OK off and names 150 as outside; an
// empty field also turns OK off but shows the plain range, in red.
void StatusMesageDialog::updateInputState()
{
    const bool acceptable = inputAcceptable();
    if (m_okButton)
        m_okButton->setEnabled(acceptable);
    const QString typed = ui->doubleSpinBox_input->cleanText();
    const bool notANumber = ui->doubleSpinBox_input->holdsGroupSeparator(typed);
    // Both texts go in with a single arg call, so a "%2" typed by the operator is not taken for a
    // place marker.
    const QString notANumberText = tr("%1 is not a number: write decimals with \"%2\" and no digit grouping.")
                                       .arg(typed, ui->doubleSpinBox_input->locale().decimalPoint());
    // Without limits there is no range to show, so the label appears only for the separator
    // notice.
    if (!m_hasLimits) {
        ui->label_range->setText(notANumberText);
        ui->label_range->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0); font-weight: bold;"));
        ui->label_range->setVisible(notANumber);
        return;
    }
    // In the box's own number form, so the range shows the decimal separator
    // the box reads.
    const QLocale numbers = ui->doubleSpinBox_input->locale();
    // At most ten significant digits and no trailing zeros: 0.5 reads as 0.5.
    const QString low = numbers.toString(m_minimum, 'g', 10);
    const QString high = numbers.toString(m_maximum, 'g', 10);
    QString text = tr("Allowed range: %1 to %2").arg(low, high);
    if (notANumber)
        text = notANumberText;
    else if (!acceptable && !typed.isEmpty())
        text = tr("%1 is outside the allowed range %2 to %3.").arg(typed, low, high);
    ui->label_range->setText(text);
    ui->label_range->setStyleSheet(acceptable ? QStringLiteral("color: rgb(35, 115, 152);")
                                              : QStringLiteral("color: rgb(200, 0, 0); font-weight: bold;"));
    // Needed because the branch without limits may have hidden the label.
    ui->label_range->show();
}

// Does not check the input; ask inputAcceptable first whether there is a number to confirm.
float StatusMesageDialog::value() const
{
    return float(ui->doubleSpinBox_input->value());
}

QList<QAbstractButton *> StatusMesageDialog::buttons() const
{
    return m_allButtons;
}

void StatusMesageDialog::show()
{
    // Fully transparent before the window appears, so it does not flash up before the fade.
    setWindowOpacity(0.0);
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(1000);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // This curve runs past its end value before settling; Qt caps the opacity at 1, so the window
    // only gets there sooner.
    fade->setEasingCurve(QEasingCurve::OutBack);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    // Named with its class, since a plain show() would call this method again.
    QDialog::show();
}

// Returns at once; the window stays open and can be answered during the half second of the fade.
void StatusMesageDialog::closeAway()
{
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(500);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    // Ends like a rejection: exec() returns 0, and a dialog shown with WA_DeleteOnClose
    // (the server's information messages) is deleted rather than left hidden. A dialog
    // answered during the fade keeps its answer and is not rejected afterwards.
    connect(fade, &QPropertyAnimation::finished, this, [this] {
        if (isVisible())
            reject();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Changes only what is on screen: the text is not added to the kept messages.
void StatusMesageDialog::setMessage(const QString &message, const QString &title)
{
    ui->label_info->setText(message);
    // A null title, the default, keeps the present one, while an empty but non-null title clears
    // it.
    if (!title.isNull()) {
        ui->label_title->setText(title);
    }
}

void StatusMesageDialog::addMessage(const QString &message, const QString &title)
{
    // Must be worked out before the append. With nothing kept, -1 equals 0 - 1, so the first
    // message is shown too.
    const bool following = m_shown == m_messages.size() - 1;
    m_messages.append({message, title});
    // Removing the first message moves the others down by one. A reader at index 5 is moved to 4
    // and so stays on the same message; when following, showMessageAt sets the index anew.
    if (m_messages.size() > MaxKeptMessages) {
        m_messages.removeFirst();
        ++m_dropped;
        if (!following)
            m_shown = qMax(0, m_shown - 1);
    }
    if (following) {
        showMessageAt(m_messages.size() - 1);
        // A message that has just come is given the whole time to be read.
        if (m_autoCloseTimer->isActive())
            m_autoCloseTimer->start();
    } else {
        // The text being read stays; only the count and the arrow buttons change.
        updatePaging();
    }
}

// An index out of range is ignored, so callers can pass m_shown plus or minus one unchecked.
void StatusMesageDialog::showMessageAt(int index)
{
    if (index < 0 || index >= m_messages.size())
        return;
    m_shown = index;
    setMessage(m_messages.at(index).text, m_messages.at(index).title);
    updatePaging();
}

void StatusMesageDialog::updatePaging()
{
    ui->widget_paging->setVisible(m_messages.size() > 1);
    // Counts from one and over the kept messages only: index 2 of 5 reads "Message 3 of 5".
    QString position = tr("Message %1 of %2").arg(m_shown + 1).arg(m_messages.size());
    if (m_dropped > 0)
        position += QLatin1Char('\n') + tr("(%n older message(s) dropped)", nullptr, m_dropped);
    ui->label_position->setText(position);
    ui->toolButton_previous->setEnabled(m_shown > 0);
    ui->toolButton_next->setEnabled(m_shown < m_messages.size() - 1);
}

void StatusMesageDialog::on_toolButton_previous_clicked()
{
    // The operator is reading: the dialog no longer closes by itself.
    m_autoCloseTimer->stop();
    showMessageAt(m_shown - 1);
}

// Stops the timer as going back does. addMessage restarts only a running timer, so later messages
// do not bring the closing back.
void StatusMesageDialog::on_toolButton_next_clicked()
{
    m_autoCloseTimer->stop();
    showMessageAt(m_shown + 1);
}

void StatusMesageDialog::showProgress(bool show)
{
    ui->progressBar->setValue(0);
    ui->progressBar->setVisible(show);
}

void StatusMesageDialog::onProgress(unsigned char type, unsigned long value, unsigned long maximum)
{
    Q_UNUSED(type)
    onProgress(value, maximum);
}

void StatusMesageDialog::onProgress(unsigned long value, unsigned long maximum)
{
    // The maximum goes first, because a progress bar ignores a value outside its range: 300 would
    // be lost while the maximum was still 100.
    ui->progressBar->setMaximum(int(maximum));
    ui->progressBar->setValue(int(value));
    // Reaching the maximum closes the dialog without a click; 0 of 0 counts as reached too.
    if (value == maximum) {
        closeAway();
    }
}

void StatusMesageDialog::handleButtonClicked()
{
    // sender() is set only while a signal is being delivered, so a direct call ends here.
    auto *button = qobject_cast<QAbstractButton *>(sender());
    if (!button) {
        return;
    }
    int role = -1;
    for (int r = 0; r < kRoleCount; ++r) {
        if (m_roleButtons[r].contains(button)) {
            role = r;
            break;
        }
    }
    // Retry and Ignore have the accept role and end the dialog as OK does; Abort and Close end it
    // as Cancel does. Discard, Help, Apply and the reset buttons fall to the default and leave it
    // open.
    switch (role) {
    case QDialogButtonBox::AcceptRole:
    case QDialogButtonBox::YesRole:
        accept();
        break;
    case QDialogButtonBox::RejectRole:
    case QDialogButtonBox::NoRole:
        reject();
        break;
    default:
        break;
    }
}

void StatusMesageDialog::on_doubleSpinBox_input_valueChanged(double)
{
    updateInputState();
}

// An empty field cannot be confirmed, so OK stays off until an acceptable number is entered.
void StatusMesageDialog::on_toolButton_clear_clicked()
{
    ui->doubleSpinBox_input->clear();
    updateInputState();
}
