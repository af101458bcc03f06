#pragma once

// The till scale as the till sees it (a TillScale of the sales area's hooks): this computer's
// settings read when the till opens; F5 weighs while the scale is on; a product sold by the
// kilogram added without a quantity is weighed first while automatic weighing is on too.

class AppContext;

void addScaleTillHooks(AppContext& context);
