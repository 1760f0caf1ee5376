#pragma once

#include <QWidget>

#include <functional>

class QScrollArea;
namespace vorn {
namespace core {
class WorkSlicer;
}
} // namespace vorn

// A page of a tab widget whose content is built on first need: when the page
// is first shown, when content() is asked for, or at the latest after a wait
// given to buildLater(). A heavy page the operator may never open then costs
// nothing while the first pages of a start are built. Content that needs more
// room than the tab gives scrolls.
class LazyPage : public QWidget
{
    Q_OBJECT
public:
    // Builds the content under the given parent (inside this page); called at most once.
    using Builder = std::function<QWidget *(QWidget *parent)>;
    // Makes one more part of the content the builder began; false once it is whole.
    using Step = std::function<bool(QWidget *content)>;

    explicit LazyPage(Builder build, QWidget *parent = nullptr);
    // Content made in parts: after the wait of buildLater() one part a step,
    // sliced with the thread's other work, so that a large page built ahead of
    // need never holds the thread long; a need met first makes the rest at once.
    LazyPage(Builder build, Step step, QWidget *parent = nullptr);

    // The content, made whole now if it was not yet; null when the builder made none.
    QWidget *content();
    bool isBuilt() const { return m_built; }
    // Builds the content after waitMs on the event loop unless a need came first.
    void buildLater(int waitMs);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool buildStep();

    Builder m_build;
    Step m_step;
    vorn::core::WorkSlicer *m_slicer;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    bool m_started = false;
    bool m_built = false;
};
