#pragma once

#include "widgets/kit/tsbackgroundanimation.h"

#include <QTreeView>

// A tree view with the busy indicator painted beneath its rows.
class AnimatedTreeView : public QTreeView, public TsBackgroundAnimation
{
public:
    explicit AnimatedTreeView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
