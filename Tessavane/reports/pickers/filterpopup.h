#pragma once

#include "valueconditioneditor.h"

namespace Ui {
class FilterPopup;
}

// The compact editor without the out-of-range kind.
class FilterPopup : public ValueConditionEditor
{
    Q_OBJECT
public:
    explicit FilterPopup(QWidget *parent = nullptr);
    ~FilterPopup() override;

private:
    Ui::FilterPopup *ui;
};
