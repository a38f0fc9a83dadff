#include "link/car_data.h"

CarData& car_data() {
    static CarData record;
    return record;
}
