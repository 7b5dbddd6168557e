#include "views/routes.h"

#include "views/auth/auth_wrapper.h"
#include "views/auth/login_screen.h"
#include "views/buying/buying_screen.h"
#include "views/dashboard/dashboard_screen.h"
#include "views/deliveries/deliveries_screen.h"
#include "views/inventory/inventory_screen.h"
#include "views/reports/reports_screen.h"
#include "views/sales/sales_screen.h"
#include "views/settings/settings_screen.h"
#include "views/stock_take/stock_take_screen.h"
#include "views/users/users_screen.h"

namespace Routes {

QWidget* createScreen(const QString& route)
{
    if (route == root)
        return new AuthWrapper;
    if (route == login)
        return new LoginScreen;
    if (route == dashboard)
        return new DashboardScreen;
    if (route == inventory)
        return new InventoryScreen;
    if (route == sales)
        return new SalesScreen;
    if (route == reports)
        return new ReportsScreen;
    if (route == users)
        return new UsersScreen;
    if (route == settings)
        return new SettingsScreen;
    if (route == deliveries)
        return new DeliveriesScreen;
    if (route == stockTake)
        return new StockTakeScreen;
    if (route == buying)
        return new BuyingScreen;
    return nullptr;
}

} // namespace Routes
