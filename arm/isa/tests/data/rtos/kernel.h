/* A small preemptive kernel of our own for the simulator comparisons: fixed-priority tasks with
   round robin among equals, delays in ticks, a blocking queue, a mutex and software timers run
   by a timer task. The port (port_cm3.c, port_arm7.c) supplies the context switch, the tick
   interrupt and the critical sections. */
#pragma once

#define MAX_TASKS 8
#define QUEUE_SIZE 4

enum { READY, DELAYED, BLOCKED, DONE };

typedef struct Task {
    unsigned *sp; /* saved context; the first member, the ports rely on it */
    unsigned priority;
    unsigned state;
    unsigned delay;
    const void *waitingOn;
} Task;

typedef struct {
    unsigned items[QUEUE_SIZE];
    unsigned head, count;
} Queue;

typedef struct {
    Task *owner;
} Mutex;

typedef struct {
    unsigned period, remaining, active, fired;
    void (*callback)(void);
} Timer;

extern Task *volatile current;
extern volatile unsigned tickCount;

void task_create(void (*entry)(void), unsigned priority, unsigned *stack, unsigned words);
void kernel_start(void);
void task_delay(unsigned ticks);
void task_exit(void);
void queue_send(Queue *q, unsigned value);
unsigned queue_receive(Queue *q);
void mutex_lock(Mutex *m);
void mutex_unlock(Mutex *m);
void timer_start(Timer *t, unsigned period, void (*callback)(void));
void timer_stop(Timer *t);

/* Called by the port. */
void kernel_schedule(void);   /* picks the next task; interrupts masked */
void kernel_tick(void);       /* from the tick interrupt */

/* The port. */
void port_init_stack(Task *t, void (*entry)(void), unsigned *top);
void port_start_first(void);
void port_yield(void);        /* a context switch as soon as the critical section allows */
void port_enter_critical(void);
void port_exit_critical(void);
void port_start_tick(void);
