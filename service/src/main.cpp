#include "service/service_main.hpp"

int main(int argc, char** argv) { return service::service_main(argc, argv); }
