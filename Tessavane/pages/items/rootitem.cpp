/*
 * Gives a page item its stored record, borrowed or of its own, and works out the four offsets of
 * its rotated box. The setters for size and angle recompute the offsets; after a flip or a
 * setRootData() the caller must run calculateRotation() itself.
 */
#include "rootitem.h"

#include <cmath>

namespace {
// Stored angles are whole degrees; page files were laid out with this factor.
constexpr double DegreeFactor = 0.01745;
} // namespace

RootItem::RootItem()
    : m_ownData(new RootScadaData)
{
    m_ownData->W = 20;
    m_ownData->H = 20;
    m_ownData->ZVAL = 1000;
    m_ownData->Name = QStringLiteral("None");
    m_data = m_ownData;
}

RootItem::RootItem(RootScadaData *data)
    : m_data(data)
{}

RootItem::RootItem(RootItem &other)
    : m_ownData(new RootScadaData(*other.m_data))
{
    m_data = m_ownData;
}

RootItem::~RootItem()
{
    delete m_ownData;
}

void RootItem::setRootData(RootScadaData *data)
{
    m_data = data;
}

void RootItem::setScadaItemW(int w)
{
    m_data->W = w;
    calculateRotation();
}

void RootItem::setScadaItemH(int h)
{
    m_data->H = h;
    calculateRotation();
}

void RootItem::setScadaItemRotation(int degrees)
{
    m_data->Rot = degrees;
    calculateRotation();
}

// A 100 x 40 item at 90 degrees without flips has p = -1, q = 1, k = 1, l = m = -1 and n = 0. That
// gives m_rotW 39, m_rotH 99, m_shiftX 39 and m_shiftY 0, as the casts cut towards zero.
void RootItem::calculateRotation()
{
    const int a = m_data->Rot;
    const double w = m_data->W;
    const double h = m_data->H;
    const int hf = m_data->HFlip ? 1 : 0;
    const int vf = m_data->VFlip ? 1 : 0;
    const double r = a * DegreeFactor;
    const double s = std::sin(r);
    const double c = std::cos(r);

    const int p = (a >= 90 && a <= 270) ? -1 : 1;
    const int q = a > 180 ? -1 : 1;
    const int k = a <= 179 ? (hf ? 0 : 1) : (hf ? -1 : 0);
    const bool nearZero = a < 90 || a > 270;
    const int l = nearZero ? hf : hf - 1;
    const int m = nearZero ? vf : vf - 1;
    const int n = a <= 179 ? vf : vf - 1;

    m_rotW = static_cast<int>(p * c * w + q * s * h);
    m_rotH = static_cast<int>(q * s * w + p * c * h);
    m_shiftX = static_cast<int>(c * w * l + k * s * h);
    m_shiftY = static_cast<int>(s * w * n + c * h * m);
}
