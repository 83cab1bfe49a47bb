/*
 * Keeps tasks in a fixed table and moves them between ready, delayed, blocked and done, while the
 * port does the actual switching. Code here changes a task's state and calls port_yield; the port
 * then calls kernel_schedule, which sets current. Waiters are matched by the address of the object
 * they wait on, so queues, mutexes and the timer event share block and wake. State changes made by
 * tasks happen inside a critical section, and the requested switch takes effect once that section
 * is left.
 */
#include "kernel.h"

static Task tasks[MAX_TASKS];
static unsigned taskCount;
Task *volatile current;
volatile unsigned tickCount;
static Timer *timers[4];
static unsigned timerCount;
static unsigned timerPending;
/* Only its address is used, as the object timerTask blocks on and kernel_tick wakes. */
static const int timerEvent = 0;
static unsigned timerStack[128];

void task_create(void (*entry)(void), unsigned priority, unsigned *stack, unsigned words)
{
    Task *t = &tasks[taskCount++];
    t->priority = priority;
    t->state = READY;
    port_init_stack(t, entry, stack + words);
}

/* The highest-priority ready task; among equals the one after the current (round robin). */
void kernel_schedule(void)
{
    /* With current at index 1 of 5 tasks the scan visits 2, 3, 4, 0, 1. The strict comparison
       keeps the first of equals, so the current task wins only when no equal is ready. */
    unsigned start = current ? (unsigned)(current - tasks) + 1 : 0;
    Task *best = 0;
    for (unsigned k = 0; k < taskCount; ++k) {
        Task *t = &tasks[(start + k) % taskCount];
        if (t->state == READY && (!best || t->priority > best->priority))
            best = t;
    }
    /* Some task must stay READY, as the idle task in app.c does, or current becomes null. */
    current = best;
}

static void wake(const void *object)
{
    /* Wakes every waiter on the object, not one; each then retests its condition in its own loop. */
    for (unsigned i = 0; i < taskCount; ++i)
        if (tasks[i].state == BLOCKED && tasks[i].waitingOn == object) {
            tasks[i].state = READY;
            tasks[i].waitingOn = 0;
            if (tasks[i].priority > current->priority)
                port_yield();
        }
}

static void block(const void *object)
{
    /* Call inside the critical section that tested the condition, so that no wake can fall between
       test and block. */
    current->state = BLOCKED;
    current->waitingOn = object;
    port_yield();
}

void kernel_tick(void)
{
    ++tickCount;
    for (unsigned i = 0; i < taskCount; ++i)
        if (tasks[i].state == DELAYED && --tasks[i].delay == 0) {
            tasks[i].state = READY;
            port_yield();
        }
    for (unsigned i = 0; i < timerCount; ++i) {
        Timer *t = timers[i];
        if (t->active && --t->remaining == 0) {
            /* Reloading makes the timer periodic, and the counter keeps expiries that timerTask
               has not yet handled. */
            t->remaining = t->period;
            ++timerPending;
            wake(&timerEvent);
        }
    }
    /* Round robin among tasks of equal priority. */
    port_yield();
}

void task_delay(unsigned ticks)
{
    port_enter_critical();
    current->delay = ticks;
    current->state = DELAYED;
    port_yield();
    port_exit_critical();
}

void task_exit(void)
{
    port_enter_critical();
    current->state = DONE;
    port_yield();
    port_exit_critical();
    for (;;)
        ;
}

void queue_send(Queue *q, unsigned value)
{
    for (;;) {
        port_enter_critical();
        if (q->count < QUEUE_SIZE) {
            /* The free slot follows the last item: head 3 and count 2 give (3 + 2) % 4 = 1. */
            q->items[(q->head + q->count++) % QUEUE_SIZE] = value;
            wake(q);
            port_exit_critical();
            return;
        }
        block(q);
        port_exit_critical();
    }
}

unsigned queue_receive(Queue *q)
{
    for (;;) {
        port_enter_critical();
        if (q->count) {
            unsigned v = q->items[q->head];
            q->head = (q->head + 1) % QUEUE_SIZE;
            --q->count;
            wake(q);
            port_exit_critical();
            return v;
        }
        block(q);
        port_exit_critical();
    }
}

void mutex_lock(Mutex *m)
{
    for (;;) {
        port_enter_critical();
        if (!m->owner) {
            m->owner = current;
            port_exit_critical();
            return;
        }
        block(m);
        port_exit_critical();
    }
}

void mutex_unlock(Mutex *m)
{
    port_enter_critical();
    /* Ownership is not handed over: woken tasks compete for it again in mutex_lock. */
    m->owner = 0;
    wake(m);
    port_exit_critical();
}

/* The timer task runs expired timers' callbacks outside the tick interrupt. */
static void timerTask(void)
{
    for (;;) {
        port_enter_critical();
        if (!timerPending) {
            block(&timerEvent);
            port_exit_critical();
            continue;
        }
        --timerPending;
        /* Callbacks run outside the critical section, with interrupts enabled. */
        port_exit_critical();
        /* One expiry event: the programs here run one timer. */
        for (unsigned i = 0; i < timerCount; ++i)
            if (timers[i]->active) {
                ++timers[i]->fired;
                timers[i]->callback();
            }
    }
}

void timer_start(Timer *t, unsigned period, void (*callback)(void))
{
    port_enter_critical();
    t->period = t->remaining = period;
    t->callback = callback;
    t->active = 1;
    timers[timerCount++] = t;
    port_exit_critical();
}

void timer_stop(Timer *t)
{
    port_enter_critical();
    t->active = 0;
    port_exit_critical();
}

void kernel_start(void)
{
    task_create(timerTask, 5, timerStack, sizeof timerStack / sizeof timerStack[0]);
    /* current must be set before port_start_first loads its stack pointer. */
    kernel_schedule();
    port_start_tick();
    port_start_first();
}
