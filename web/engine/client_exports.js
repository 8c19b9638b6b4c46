export { MakroEngineClient, makeCodec };
