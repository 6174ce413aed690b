#pragma once

// dopri5 under odeint's step-size control, with a floor under the step: a
// step the control halves below it ends the run. Forces far beyond the
// doubles' comfort (an amplitude of 1e300) shrink the step without end, and
// odeint would go on taking such steps, each successful, for ever.

#include <boost/numeric/odeint.hpp>

#include "pendulum/sim/run_errors.h"
#include "pendulum/sim/run_parameters.h"
#include "pendulum/study/study_control.h"

namespace pendulum {

// A millionth of the exact integrator's step: no run that the adaptive one
// can finish comes near it.
inline constexpr double kShortestAdaptiveStep = kTimeStep * 1e-6;

template <class State>
class AdaptiveStepper {
    using Controlled = decltype(boost::numeric::odeint::make_controlled(
        1.0, 1.0, boost::numeric::odeint::runge_kutta_dopri5<State>()));

public:
    // What odeint's integrate functions ask of a controlled stepper.
    using stepper_category = boost::numeric::odeint::controlled_stepper_tag;
    using state_type = typename Controlled::state_type;
    using value_type = typename Controlled::value_type;
    using deriv_type = typename Controlled::deriv_type;
    using time_type = typename Controlled::time_type;

    explicit AdaptiveStepper(double tolerance, StudyControl* control = nullptr)
        : controlled_(boost::numeric::odeint::make_controlled(tolerance, tolerance,
                                                              boost::numeric::odeint::runge_kutta_dopri5<State>()))
        , control_(control)
    {}

    // The only step odeint's integrate functions take. A failed step leaves
    // dt at what the control proposes next; only then is it checked, since
    // a short step that lands on an observation time is no collapse. A
    // period may hold any number of steps: the study's checkpoints come
    // from here.
    template <class System>
    boost::numeric::odeint::controlled_step_result try_step(System system, State& x, double& t, double& dt)
    {
        if (control_ && ++steps_ % kTriesPerCheckpoint == 0)
            control_->Checkpoint();
        const boost::numeric::odeint::controlled_step_result result = controlled_.try_step(system, x, t, dt);
        if (result == boost::numeric::odeint::fail && dt < kShortestAdaptiveStep)
            throw RunError("The adaptive integrator's step fell below 1e-10: the forces are too large to integrate");
        return result;
    }

private:
    // A try of dopri5 costs some ten exact steps.
    static constexpr unsigned kTriesPerCheckpoint = 256;

    Controlled controlled_;
    StudyControl* control_;
    unsigned steps_ = 0;
};

}  // namespace pendulum
