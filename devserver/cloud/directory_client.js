'use strict';
// The backend's requests to the practice directory, with the directory key of the backend's own
// settings: the phone holds no key. Each answer is { status, text }; status 0 means no answer.

// One request's bound: below the phone's 30 s, so that its function call still hears the failure.
const TIMEOUT_MS = 15000;

// ""/"."/".." cannot be percent-encoded into one path step: they would name another resource.
// Nobody has such a name, so they get the directory's answer for an unknown one.
const changesThePath = name => name === '' || name === '.' || name === '..';
const NOBODY = { status: 200, text: '<therapist></therapist>' };

function createDirectoryClient({ url, apiKey, fetchImpl = fetch }) {
  const base = url.endsWith('/') ? url : `${url}/`;
  const get = async route => {
    try {
      const res = await fetchImpl(`${base}webapi/${route}?apiKey=${encodeURIComponent(apiKey)}`, {
        signal: AbortSignal.timeout(TIMEOUT_MS),
      });
      return { status: res.status, text: await res.text() };
    } catch {
      // The address holds the key: the error is not passed on.
      return { status: 0, text: '' };
    }
  };
  return {
    parentList: () => get('parents/patientdetails'),
    therapist: async username =>
      changesThePath(username) ? NOBODY : get(`therapists/username/${encodeURIComponent(username)}`),
    therapistList: () => get('therapists'),
  };
}

module.exports = { createDirectoryClient };
