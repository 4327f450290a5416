// The acceptance journeys in the real desktop shell under Xvfb: one data folder walks through them in order, a second
// program on a data folder of its own stands for another machine. Each journey prints its time; screenshots under
// artifacts/journeys/shell/.
import { describeJourneys } from './acceptance.ts';
import { shellBuilt } from './app/hosts.ts';
import { ShellJourneyHost } from './app/journeys.ts';

describeJourneys('acceptance journeys, desktop shell', shellBuilt(), () => ShellJourneyHost.start());
