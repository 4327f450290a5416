// The acceptance journeys in Chromium on the built web host: one browser profile walks through them in order, a
// second one stands for another machine. Each journey prints its time; screenshots under artifacts/journeys/chromium/.
import { describeJourneys } from './acceptance.ts';
import { webHostBuilt } from './app/hosts.ts';
import { ChromiumJourneyHost } from './app/journeys.ts';

describeJourneys('acceptance journeys, Chromium', webHostBuilt(), () => ChromiumJourneyHost.start());
