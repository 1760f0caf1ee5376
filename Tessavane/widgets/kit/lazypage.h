#pragma once

#include <QWidget>

#include <functional>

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

    explicit LazyPage(Builder build, QWidget *parent = nullptr);

    // The content, built now if it was not yet; null when the builder made none.
    QWidget *content();
    bool isBuilt() const { return m_built; }
    // Builds the content after waitMs on the event loop unless a need came first.
    void buildLater(int waitMs);

protected:
    void showEvent(QShowEvent *event) override;

private:
    Builder m_build;
    QWidget *m_content = nullptr;
    bool m_built = false;
};
