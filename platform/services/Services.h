#pragma once
// The outside components: authentication service, application dock, formula engine, mail.
