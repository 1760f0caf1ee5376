#include "widgets/kit/lazypage.h"

#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

LazyPage::LazyPage(Builder build, QWidget *parent)
    : QWidget(parent)
    , m_build(std::move(build))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

QWidget *LazyPage::content()
{
    if (!m_built) {
        m_built = true;
        const Builder build = std::exchange(m_build, {});
        // Content that needs more room than the tab gives (a small screen)
        // scrolls: neither squeezed nor cut off. It is built inside the scroll
        // area: moved there afterwards, its whole tree would be restyled again.
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        m_content = build ? build(scroll->viewport()) : nullptr;
        if (m_content) {
            scroll->setWidget(m_content);
            layout()->addWidget(scroll);
        } else {
            delete scroll;
        }
    }
    return m_content;
}

void LazyPage::buildLater(int waitMs)
{
    QTimer::singleShot(waitMs, this, [this] { content(); });
}

void LazyPage::showEvent(QShowEvent *event)
{
    content();
    QWidget::showEvent(event);
}
