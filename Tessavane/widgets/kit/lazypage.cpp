#include "widgets/kit/lazypage.h"

#include "QorvexApi/slicing/workslicer.h"

#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

LazyPage::LazyPage(Builder build, QWidget *parent)
    : LazyPage(std::move(build), Step(), parent)
{}

LazyPage::LazyPage(Builder build, Step step, QWidget *parent)
    : QWidget(parent)
    , m_build(std::move(build))
    , m_step(std::move(step))
    , m_slicer(new vorn::core::WorkSlicer(
          "lazy page build", [this] { return buildStep(); }, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

QWidget *LazyPage::content()
{
    while (buildStep()) {
    }
    return m_content;
}

bool LazyPage::buildStep()
{
    if (m_built)
        return false;
    if (!m_started) {
        m_started = true;
        const Builder build = std::exchange(m_build, {});
        // Content that needs more room than the tab gives (a small screen)
        // scrolls: neither squeezed nor cut off. It is built inside the scroll
        // area: moved there afterwards, its whole tree would be restyled again.
        m_scroll = new QScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        // Content made in parts stays out of sight until whole: a page shown
        // meanwhile shows its children before it makes the rest.
        if (m_step)
            m_scroll->hide();
        m_content = build ? build(m_scroll->viewport()) : nullptr;
        if (m_content && m_step)
            return true;
    } else if (m_content && m_step && m_step(m_content)) {
        return true;
    }
    // Whole: only now is it placed, so no one sees a part-made page.
    m_built = true;
    const bool madeInParts = bool(std::exchange(m_step, {}));
    if (m_content) {
        m_scroll->setWidget(m_content);
        layout()->addWidget(m_scroll);
        if (madeInParts)
            m_scroll->show();
    } else {
        delete m_scroll;
        m_scroll = nullptr;
    }
    return false;
}

void LazyPage::buildLater(int waitMs)
{
    QTimer::singleShot(waitMs, this, [this] {
        if (!m_built)
            m_slicer->runAfterPass();
    });
}

void LazyPage::showEvent(QShowEvent *event)
{
    content();
    QWidget::showEvent(event);
}
