#include "sdialog.h"

#include "scadaengine.h"
#include "scadascene.h"
#include "scadaview.h"
#include "ui_sdialog.h"

#include <QCloseEvent>

SDialog::SDialog(QWidget *parent)
    : QDialog(parent, Qt::Window)
    , m_ui(new Ui::SDialog)
{
    m_ui->setupUi(this);
}

SDialog::~SDialog()
{
    delete m_ui;
}

void SDialog::setView(ScadaView *view)
{
    m_view = view;
    fitView();
}

void SDialog::fitView()
{
    if (!m_view || !m_engine || !m_engine->scene())
        return;
    // The whole page and whatever lies past its edges: fitted items alone
    // left the page larger than the window, with scroll bars, and cut off
    // what the page shows beside them.
    QGraphicsScene *scene = m_engine->scene();
    const QRectF bounds = scene->sceneRect() | scene->itemsBoundingRect();
    if (bounds.isEmpty())
        return;
    m_view->setSceneRect(bounds);
    m_view->fitInView(bounds, Qt::KeepAspectRatio);
}

void SDialog::showEvent(QShowEvent *event)
{
    fitView();
    QDialog::showEvent(event);
}

void SDialog::resizeEvent(QResizeEvent *event)
{
    if (m_engine && m_view)
        fitView();
    QDialog::resizeEvent(event);
}

void SDialog::closeEvent(QCloseEvent *event)
{
    if (m_engine)
        m_engine->clearAllObjects();
    QDialog::closeEvent(event);
}

void SDialog::done(int result)
{
    if (m_engine)
        m_engine->clearAllObjects();
    QDialog::done(result);
}
