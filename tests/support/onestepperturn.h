#pragma once

#include "QorvexApi/slicing/workslicer.h"

#include <QCoreApplication>

// While it lives, every turn of this thread's event loop takes a single step
// of sliced work, whatever the machine's speed: tests count passes, not time.
class OneStepPerTurn
{
public:
    OneStepPerTurn()
        : m_saved(vorn::core::TurnBudget::current().budgetMs())
    {
        vorn::core::TurnBudget::current().setBudgetMs(0);
        // A turn an earlier test left under way ends first, so the first step
        // here is a turn's first, whatever the timing of what came before.
        QCoreApplication::sendPostedEvents();
    }
    ~OneStepPerTurn() { vorn::core::TurnBudget::current().setBudgetMs(m_saved); }
    OneStepPerTurn(const OneStepPerTurn &) = delete;
    OneStepPerTurn &operator=(const OneStepPerTurn &) = delete;

private:
    int m_saved;
};
