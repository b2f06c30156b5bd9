/* Inventory report: sums the stock of every warehouse. */
#include <stdio.h>
#include <string.h>

#define MAX_ITEMS 250

struct item {
    char name[32];
    int count;
    double price;
};

static void print_item(const struct item *it)
{
    printf("%-20s %5d %8.2f\n", it->name, it->count, it->price);
}

static double total_value(const struct item *items, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; i++)
        sum += (double)items[i].count * items[i].price;
    return sum;
}

static void print_header(void)
{
    printf("Name                 Count    Price\n");
    printf("-----------------------------------\n");
}

int main(void)
{
    struct item items[MAX_ITEMS] = {
        { "bolts", 120, 0.15 },
        { "nuts", 320, 0.05 },
        { "washers", 80, 0.02 },
        { "screws", 500, 0.04 },
    };
    int n = 4;

    print_header();
    for (int i = 0; i < n; i++)
        print_item(&items[i]);
    printf("Total value: %.2f\n", total_value(items, n));
    return 0;
}
