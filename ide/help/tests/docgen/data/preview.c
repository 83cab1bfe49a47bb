/*! \brief Starts the clock
 *  Call once. */
void clock_start(void);

/* Not documentation. */
void clock_stop(void);

/*! Reads the clock in \b{ticks}. */
unsigned clock_read(void);
