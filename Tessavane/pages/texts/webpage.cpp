#include "webpage.h"

#include "ui_webpage.h"
#include "weblinkpolicy.h"
#include "weblinkview.h"

#include <QGridLayout>
#include <QLabel>

namespace {

WebPage::ViewFactory &defaultViewFactory()
{
    static WebPage::ViewFactory factory;
    return factory;
}

} // namespace

void WebPage::setDefaultViewFactory(ViewFactory factory)
{
    defaultViewFactory() = std::move(factory);
}

WebPage::WebPage(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::WebPage)
{
    ui->setupUi(this);
    m_webLayout = new QGridLayout(ui->widget_web);
    m_webLayout->setSpacing(0);
    m_webLayout->setContentsMargins(0, 0, 0, 0);
    if (defaultViewFactory()) {
        m_factory = defaultViewFactory();
        return;
    }
    m_factory = [this](QWidget *host) -> QWidget * {
        auto *view = new WebLinkView(host);
        if (view->isUsable()) {
            connect(view, &WebLinkView::pageLoaded, this, &WebPage::onPageLoaded);
            // Told from inside the view's show or resize: replaced once that has returned.
            connect(view, &WebLinkView::failed, this, &WebPage::showUnavailable, Qt::QueuedConnection);
            return view;
        }
        // No web view: say so on the tab, and why when that is known, instead of leaving it blank.
        const QString refusal = view->refusal();
        delete view;
        return WebLinkView::unavailableNotice(unavailableText(refusal), host);
    };
}

QString WebPage::unavailableText(const QString &why)
{
    return why.isEmpty() ? tr("The web page cannot be shown: the web view is not available.")
                         : tr("The web page cannot be shown: %1").arg(why);
}

void WebPage::showUnavailable(const QString &why)
{
    removeQuickView();
    m_view = WebLinkView::unavailableNotice(unavailableText(why), ui->widget_web);
    m_webLayout->addWidget(m_view, 0, 0);
    m_view->show(); // with the tab, when the tab is shown
}

WebPage::~WebPage()
{
    delete ui;
}

void WebPage::setViewHidden(bool hidden)
{
    if (!hidden) {
        if (!m_view) {
            m_view = m_factory(ui->widget_web);
            m_webLayout->addWidget(m_view, 0, 0);
        }
        m_view->show();
        return;
    }
    removeQuickView();
}

void WebPage::removeQuickView()
{
    if (!m_view)
        return;
    m_view->hide();
    m_webLayout->removeWidget(m_view);
    m_view->deleteLater();
    m_view = nullptr;
}

void WebPage::setRequestPage(const QString &address)
{
    m_requestPage = address;
}

void WebPage::setHomePage(const QString &address)
{
    if (!address.isNull())
        m_homePage = address;
}

void WebPage::goRequestPage()
{
    writeUrl(m_requestPage);
}

void WebPage::goHomePage()
{
    writeUrl(m_homePage);
}

void WebPage::loadHtml(const QString &address)
{
    writeUrl(address);
}

void WebPage::writeUrl(const QString &address)
{
    if (!m_view)
        return;
    m_viewUrl = WebLinkPolicy::safeUrl(address);
    m_loading = true;
    if (auto *web = qobject_cast<WebLinkView *>(m_view.data()))
        web->setUrl(m_viewUrl);
}

// The buttons make the view when the tab has none yet (it is made for the
// first web link otherwise), so that they always show something.
void WebPage::on_toolButton_clicked()
{
    setViewHidden(false);
    if (m_requestPage.isEmpty())
        goHomePage();
    else
        goRequestPage();
}

void WebPage::on_toolButton_home_clicked()
{
    setViewHidden(false);
    goHomePage();
}

void WebPage::openedByOperator()
{
    // Chosen before any link was opened: the home page, not an empty tab.
    if (!m_view) {
        setViewHidden(false);
        goHomePage();
    }
}

void WebPage::onPageLoaded()
{
    m_loading = false;
}
