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
    QRectF bounds = m_engine->scene()->itemsBoundingRect();
    // A little margin around the items.
    bounds.setSize(bounds.size() * 1.1);
    if (!bounds.isEmpty())
        m_view->fitInView(bounds, Qt::KeepAspectRatio);
    m_view->centerOn(QPointF(0, 0));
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
