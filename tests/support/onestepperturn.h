#pragma once

#include "QorvexApi/slicing/workslicer.h"

#include <QCoreApplication>

// While it lives, every turn of this thread's event loop has the given budget;
// the budget it found comes back however the test ends.
class TurnBudgetFor
{
public:
    explicit TurnBudgetFor(int ms)
        : m_saved(vorn::core::TurnBudget::current().budgetMs())
    {
        vorn::core::TurnBudget::current().setBudgetMs(ms);
        // A turn an earlier test left under way ends first, so the first step
        // here is a turn's first, whatever the timing of what came before.
        QCoreApplication::sendPostedEvents();
    }
    ~TurnBudgetFor() { vorn::core::TurnBudget::current().setBudgetMs(m_saved); }
    TurnBudgetFor(const TurnBudgetFor &) = delete;
    TurnBudgetFor &operator=(const TurnBudgetFor &) = delete;

private:
    int m_saved;
};

// Every turn takes a single step of sliced work, whatever the machine's
// speed: tests count passes, not time.
class OneStepPerTurn : public TurnBudgetFor
{
public:
    OneStepPerTurn()
        : TurnBudgetFor(0)
    {}
};

// No turn ends for want of time: only what the work itself bounds splits it.
class TimelessTurn : public TurnBudgetFor
{
public:
    TimelessTurn()
        : TurnBudgetFor(1000000)
    {}
};
