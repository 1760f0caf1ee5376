#pragma once

#include <QWidget>

namespace Utils {

// A plain bar that the application style paints as a horizontal panel tool bar.
class StyledBar : public QWidget
{
    Q_OBJECT
public:
    explicit StyledBar(QWidget *parent = nullptr);

    void setSingleRow(bool singleRow);
    bool isSingleRow() const;
    void setLightColored(bool lightColored);
    bool isLightColored() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Utils
