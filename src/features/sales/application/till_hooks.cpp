/*
 * Stores the till's hooks: the lists grow in call order and keep duplicates, while the counter and
 * the customer chooser are single slots where a later call replaces the earlier one.
 */
#include "features/sales/application/till_hooks.h"

#include <utility>

TillHooks::TillHooks()
    : m_counter(std::make_shared<TillCounter>())
{
}

void TillHooks::addScanResolver(std::shared_ptr<ScanResolver> hook)
{
    m_scanResolvers.push_back(std::move(hook));
}

void TillHooks::addCartPricer(std::shared_ptr<CartPricer> hook)
{
    m_cartPricers.push_back(std::move(hook));
}

void TillHooks::addScale(std::shared_ptr<TillScale> hook)
{
    m_scales.push_back(std::move(hook));
}

void TillHooks::addPaymentCheck(std::shared_ptr<PaymentCheck> hook)
{
    m_paymentChecks.push_back(std::move(hook));
}

void TillHooks::addLineConsumer(std::shared_ptr<SoldLineConsumer> hook)
{
    m_lineConsumers.push_back(std::move(hook));
}

void TillHooks::addSaleAction(SaleAction action)
{
    m_saleActions.push_back(std::move(action));
}

void TillHooks::setCounter(std::shared_ptr<TillCounter> counter)
{
    // Null brings back the do-nothing counter, because counter() dereferences m_counter.
    m_counter = counter ? std::move(counter) : std::make_shared<TillCounter>();
}

void TillHooks::setCustomerChooser(std::shared_ptr<TillCustomerChooser> chooser)
{
    // Null is a valid value here and clears the chooser.
    m_customerChooser = std::move(chooser);
}
