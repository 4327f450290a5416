/** The product version, read from the VERSION file at build time. */
declare const __APP_VERSION__: string;
