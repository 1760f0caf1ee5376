#include "widgets/kit/overlays.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QScrollBar>
#include <QTextEdit>

DisableOverlay::DisableOverlay(QWidget *parent)
    : OverlayWidget(parent)
    , m_text(tr("Connection Lost"))
{
    if (parent) {
        resize(parent->size());
    }
    setAttribute(Qt::WA_TranslucentBackground);
}

void DisableOverlay::setText(const QString &text)
{
    m_text = text;
    update();
}

void DisableOverlay::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    paintBand(m_text, m_fontSize, QColor(200, 200, 255));
}

DebugOverlay::DebugOverlay(QWidget *parent)
    : OverlayWidget(parent)
    , m_textEdit(new QTextEdit(this))
{
    if (parent) {
        resize(parent->width() / 4, parent->height());
    }
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_textEdit);

    QPalette pal = m_textEdit->palette();
    pal.setColor(QPalette::Base, QColor(50, 50, 50, 180));
    // Keeps the lines green whatever format the replaced text brings.
    pal.setColor(QPalette::Text, Qt::green);
    m_textEdit->setPalette(pal);
    m_textEdit->setTextColor(Qt::green);
}

void DebugOverlay::appendMessages(const QStringList &lines)
{
    m_pendingLines.append(lines);
}

void DebugOverlay::updateView()
{
    QScrollBar *bar = m_textEdit->verticalScrollBar();
    const int position = bar->value();
    // Log lines carry server text: shown as plain text.
    m_textEdit->setPlainText(m_pendingLines.join(QLatin1Char('\n')));
    bar->setValue(position);
    m_pendingLines.clear();
}

void DebugOverlay::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
}

void DebugOverlay::parentResized(const QSize &size)
{
    resize(size.width() / 4, size.height());
}

MessageOverlay::MessageOverlay(QWidget *parent)
    : OverlayWidget(parent)
    , m_text(tr("Press F11 to exit full screen"))
{
    if (parent) {
        resize(parent->width() / 4, 50);
    }
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer.setSingleShot(true);
    m_timer.setInterval(3000);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
}

QRect MessageOverlay::bandGeometry(int parentWidth) const
{
    // As the painter will have it: resolved against this widget's own font
    // (which a style sheet may shape) and measured on this widget.
    const QFontMetrics metrics(bandFont(m_fontSize).resolve(font()), this);
    const int margin = metrics.height();
    // Measured as it is laid out when drawn (rounded up), so that a text
    // given its own width is not wrapped.
    const int line = metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft, m_text).width() + 1;
    const int width = qMin(parentWidth, qMax(parentWidth / 4, line + 2 * margin));
    const QRect text = metrics.boundingRect(QRect(0, 0, qMax(1, width - 2 * margin), 100000),
                                            Qt::AlignCenter | Qt::TextWordWrap, m_text);
    return QRect((parentWidth - width) / 2, 50, width, qMax(50, text.height() + margin / 2));
}

void MessageOverlay::show(const QString &text, int seconds)
{
    setText(text); // places the band
    QWidget::show();
    m_timer.start(seconds * 1000);
}

void MessageOverlay::setText(const QString &text)
{
    m_text = text;
    if (parentWidget())
        setGeometry(bandGeometry(parentWidget()->width()));
    update();
}

void MessageOverlay::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    // Drawn within half the margins the band was sized with: room to spare.
    const QFontMetrics metrics(bandFont(m_fontSize).resolve(font()), this);
    paintBand(m_text, m_fontSize, QColor(200, 200, 200), rect(), metrics.height() / 2);
}

void MessageOverlay::parentResized(const QSize &size)
{
    // Stays a centred band when the parent changes size (full screen toggles while shown).
    setGeometry(bandGeometry(size.width()));
}
