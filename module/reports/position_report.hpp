// ZUVOT02A, the exchange-position report (position_report.cpp tells what it prints):
//   ZUVOT02A (common area, period-summary-switch of 1, internal-operations-switch of 1,
//             from-date YYYYMMDD, to-date YYYYMMDD)
#ifndef CAMBIO_MODULE_REPORTS_POSITION_REPORT_HPP_
#define CAMBIO_MODULE_REPORTS_POSITION_REPORT_HPP_

extern "C" int ZUVOT02A(void* common, void* period_summary_switch, void* internal_operations_switch,
                        void* from_date, void* to_date);

#endif  // CAMBIO_MODULE_REPORTS_POSITION_REPORT_HPP_
