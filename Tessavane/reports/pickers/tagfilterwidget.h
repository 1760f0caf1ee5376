/*
 * Declares a form widget that edits one tag filter and gives it out by value. Set the models
 * first, then call setTagfilter, which looks up tag names through the tag model; tagfilter returns
 * the current state without reading the form.
 */
#pragma once

#include "QorvexApi/user/reportquerydata.h"

#include <QWidget>

class QStandardItemModel;
class TagChannelItemModel;
class TagFilterModel;
namespace Ui {
class TagFilterWidget;
}

// Edits the tag part of a report query: listed tags, a channel, a station or
// keywords.
class TagFilterWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TagFilterWidget(QWidget *parent = nullptr);
    ~TagFilterWidget() override;

    void setModel(QStandardItemModel *favourites) { m_favourites = favourites; }
    void setAllTagsModel(TagFilterModel *allTags) { m_allTags = allTags; }
    void setTchModel(TagChannelItemModel *tch) { m_tch = tch; }

    TagFilterDef tagfilter() const { return m_filter; }
    void setTagfilter(const TagFilterDef &filter);

public slots:
    void on_radioButton_selectedTags_clicked(bool checked);
    void on_radioButton_tagsUnderCh_clicked(bool checked);
    void on_radioButton_tagsInSt_clicked(bool checked);
    void on_radioButton_tagsContainingKwd_clicked(bool checked);
    void on_lineEdit_tagsUnderCh_textChanged(const QString &text);
    void on_lineEdit_tagsInSt_textChanged(const QString &text);
    void on_lineEdit_tagsContainingKwd_textChanged(const QString &text);
    void on_toolButton_selectTags_clicked();

private:
    // Stores the kind and switches the inputs; the four radio button slots and setTagfilter go
    // through it.
    void chooseKind(int kind, bool checked);

    Ui::TagFilterWidget *ui;
    TagFilterDef m_filter;
    // The three models are not owned here; the destructor deletes only the form.
    TagFilterModel *m_allTags = nullptr;
    TagChannelItemModel *m_tch = nullptr;
    QStandardItemModel *m_favourites = nullptr;
};
