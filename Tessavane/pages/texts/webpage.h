#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class QGridLayout;

namespace Ui {
class WebPage;
}

// The "Webview" tab: Home and Reload above a web view that shows the web
// links page objects open. The view is made when the first link is opened,
// or when the operator first chooses the tab, which opens it on its home page;
// never because the tab was shown in passing (the browser engine starts with
// the view).
class WebPage : public QWidget
{
    Q_OBJECT
public:
    explicit WebPage(QWidget *parent = nullptr);
    ~WebPage() override;

    static QString defaultHomePage() { return QStringLiteral("about:blank"); }

    void setViewHidden(bool hidden);
    void removeQuickView();
    void setRequestPage(const QString &address);
    void setHomePage(const QString &address);
    void goRequestPage();
    void goHomePage();
    void loadHtml(const QString &address);
    // The operator chose the tab: before any link was opened, the home page.
    void openedByOperator();

    QString homePage() const { return m_homePage; }
    QString requestPage() const { return m_requestPage; }
    bool hasView() const { return m_view != nullptr; }
    // The address last written into the view.
    QUrl viewUrl() const { return m_viewUrl; }

    // Makes the web view (by default the QML host page of WebLinkView); tests
    // give a plain widget, since a browser engine must not start there.
    using ViewFactory = std::function<QWidget *(QWidget *parent)>;
    void setViewFactory(ViewFactory factory) { m_factory = std::move(factory); }
    // The factory every web tab made from now on starts with (empty: the
    // browser engine).
    static void setDefaultViewFactory(ViewFactory factory);

public slots:
    void on_toolButton_clicked();
    void on_toolButton_home_clicked();
    void onPageLoaded();

private:
    void writeUrl(const QString &address);
    static QString unavailableText(const QString &why);
    // In place of a view that cannot draw.
    void showUnavailable(const QString &why);

    Ui::WebPage *ui;
    QGridLayout *m_webLayout;
    QString m_homePage = defaultHomePage();
    QString m_requestPage;
    QPointer<QWidget> m_view;
    QUrl m_viewUrl;
    bool m_loading = false;
    ViewFactory m_factory;
};
