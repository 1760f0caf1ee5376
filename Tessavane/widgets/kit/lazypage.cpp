#include "widgets/kit/lazypage.h"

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
        m_content = build ? build(this) : nullptr;
        if (m_content)
            layout()->addWidget(m_content);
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
