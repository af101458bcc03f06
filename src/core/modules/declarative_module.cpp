/*
 * Moves the descriptor into the module, then checks the member, since the parameter has been moved
 * from.
 */
#include "core/modules/declarative_module.h"

#include <utility>

DeclarativeModule::DeclarativeModule(ModuleDescriptor descriptor)
    : m_descriptor(std::move(descriptor))
{
    Q_ASSERT_X(!m_descriptor.id.isEmpty(), "DeclarativeModule", "a module needs a code");
}
