#pragma once

class AppDatabase;

// A small demo set for screenshots, written through the application's own data operations on a
// freshly seeded database. Each area adds its rows in its own function in demo_data.cpp.
namespace demo {
void fill(AppDatabase& database);
}
